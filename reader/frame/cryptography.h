#pragma once

namespace reader {

// Starts GnuTLS, which QPDF does its cryptography with, for the PDF mode; ends with status 2
// when it will not start.
void startCryptography();

}  // namespace reader
