#include "frame/cryptography.h"

#include <gnutls/gnutls.h>

#include "base/base.h"

// GnuTLS would otherwise start before main in every reader (a configuration file read, tables
// built: half a millisecond), and only the PDF mode needs it.
extern "C" {
GNUTLS_SKIP_GLOBAL_INIT
}

namespace reader {

void startCryptography() {
    if (gnutls_global_init() != GNUTLS_E_SUCCESS) {
        unreadable();
    }
}

}  // namespace reader
