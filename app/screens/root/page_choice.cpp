/*
 * Derives from the model which page and bars show and whether drops are taken, and builds the
 * page. It keeps no state, so callers must ask again after the model changes.
 */
#include "page_choice.h"

#include "check/check.h"
#include "model.h"
#include "root/trouble_page.h"
#include "seal/seal_page.h"
#include "setup/join.h"
#include "setup/waiting.h"
#include "start/start.h"

namespace {

// False without a desk, so takesDrops may read the desk once working() holds.
bool setUp(const Model& m) {
    const QString mode = m.desk() ? m.desk()->mode : QString();
    return mode == "ready" || mode == "check";
}

}  // namespace

PageKind pageFor(const Model& m) {
    if (m.trouble()) {
        return PageKind::trouble;
    }
    if (m.joining()) {
        return PageKind::join;
    }
    if (!m.desk()) {
        return PageKind::none;
    }
    if (m.desk()->mode == "new") {
        return PageKind::start;
    }
    if (m.desk()->mode == "waiting") {
        return PageKind::waiting;
    }
    // Modes other than "new" and "waiting" all end here, even ones setUp does not accept.
    return m.tab() == Model::Tab::check ? PageKind::check : PageKind::seal;
}

bool working(const Model& m) { return setUp(m) && !m.joining(); }

bool showsBottom(const Model& m) { return setUp(m); }

bool takesDrops(const Model& m) {
    // The check tab takes drops even when sealing is not possible.
    return working(m) && (m.tab() == Model::Tab::check || m.desk()->canSeal);
}

// The page has no parent yet, so the caller must give it one or delete it.
QWidget* makePage(PageKind kind, Model& m) {
    switch (kind) {
    case PageKind::none:
        return nullptr;
    case PageKind::trouble:
        return new TroublePage(m);
    case PageKind::join:
        return new Join(m);
    case PageKind::start:
        return new Start(m);
    case PageKind::waiting:
        return new Waiting(m);
    case PageKind::check:
        return new Check(m);
    case PageKind::seal:
        return new SealPage(m);
    }
    return nullptr;
}
