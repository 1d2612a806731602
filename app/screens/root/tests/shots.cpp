// Draws the window in each state of the check side and saves a picture of each, for people to
// look at: shots <folder>. Run it on a real display (Xvfb will do).

#include "kit/card.h"
#include "root/root.h"
#include "check/check.h"
#include "check/row.h"
#include "check/why.h"
#include "kit/pill.h"
#include "kit/quiet.h"
#include "start/start.h"
#include "screen_world.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>

#include <functional>

using namespace screens_test;

namespace {

// Starts with a comma because it is spliced in after other members of a JSON object; on its own it
// is not valid JSON.
const QByteArray lease = R"(,"facts":[["Sealed by","Legal, Northwind Property"],["Sealed on","3 March 2025, 14:02"],["Made for","Ana Reyes"]],"more":[["Seal","Ed25519, 64 bytes"],["Key","NW-LEGAL-7F3A"]])";

// Used for two pictures, the practice check and the single failed file, so an edit here alters
// both.
const QByteArray changed =
    R"(,"facts":[["Sealed by","Legal, Northwind Property"],["Sealed on","3 March 2025, 14:02"]],"content":{"headline":"The rent was changed","explain":"The text of page 2 differs from the sealed version in one place.","limits":"Only the text and the pictures of the pages were compared, not how they are drawn.","where":["Page 2: Monthly rent 1,200 became 1,900"]})";

const QByteArray unsealed =
    R"(,"content":{"headline":"It matches the sealed copy","explain":"Its pages show the same text and pictures as lease.pdf, which is sealed.","limits":"Only the text and the pictures of the pages were compared.","where":["Same text on all 4 pages","Same pictures"]})";

// Members are built in the order they are declared: the model takes the desktop and the window
// takes the model, so this order must stay. Root is a widget, so a QApplication has to exist
// before a Shots does.
struct Shots {
    QString folder;
    FakeDesktop desktop;
    Model m{desktop};
    Root root{m};

    // Runs `before`, lets the window settle, then grabs it, so the picture shows the state that
    // `before` led to. An empty `before` pictures the window as the last step left it.
    void take(const QString& name, const std::function<void()>& before = {}) {
        if (before) {
            before();
        }
        settle();
        root.grab().save(folder + "/" + name + ".png");
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Fusion is drawn by Qt itself, so the pictures do not take on the native style of the display
    // they are run on.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    Shots s;
    s.folder = argc > 1 ? argv[1] : QDir::currentPath();
    QDir().mkpath(s.folder);
    s.root.resize(760, 700);
    // Nothing here asks for the desk explicitly, yet one is awaited below, so the fake answer has
    // to be in place before the window is shown.
    fake::prints({desk("new")});
    s.root.show();
    waitFor([&] { return s.m.desk().has_value(); });
    s.take("start-new");

    load(s.m, desk("ready", true, true, R"(,"examples":["/p/lease.pdf","/p/lease-changed.pdf","/p/lease-copy.pdf"])"));
    // One file for each outcome: good, changed and without a seal. That is why the closing line
    // says 1 of 3.
    check(s.m, {"/p/lease.pdf", "/p/lease-changed.pdf", "/p/lease-copy.pdf"},
          {files({"/p/lease.pdf", "/p/lease-changed.pdf", "/p/lease-copy.pdf"}), good("/p/lease.pdf", lease),
           answer("/p/lease-changed.pdf", "CHANGED", "Changed", "It was changed after it was sealed.", changed),
           answer("/p/lease-copy.pdf", "NO_SEAL", "No seal", "It carries no seal.", unsealed),
           done("1 of 3 files is as it was sealed")},
          true);
    s.take("check-practice");
    // The cast is unchecked, so this has to stay after the check above, while the window's page is
    // a Check.
    auto* page = static_cast<Check*>(s.root.page());
    Row* row = page->rowOf("/p/lease-changed.pdf");
    row->card()->click();
    // The row counts as open once it has something below it that carries no graphics effect; a
    // picture taken sooner could catch the effect half way.
    waitFor([&] { return row->below() && row->below()->graphicsEffect() == nullptr; });
    s.take("check-practice-open");
    QScrollBar* scroll = s.root.scroller()->verticalScrollBar();
    // The maximum is read when the step runs, after the row has opened, so it covers the opened
    // height.
    s.take("check-practice-open-end", [&] { scroll->setValue(scroll->maximum()); });
    s.take("check-practice-open-least", [&] {
        s.root.resize(640, 560);
        scroll->setValue(0);
    });
    // Undoes the smaller size of the last picture, so that the ones that follow are 760 by 700
    // again.
    s.root.resize(760, 700);

    load(s.m, desk("ready", false, true, R"(,"company":"Northwind","department":"Legal","note":"Ask Legal before you open contracts from outside the company.")"));
    s.m.checkAnother();
    s.take("check-ready-note");
    load(s.m, desk("ready", false, true, R"(,"company":"Northwind","department":"Legal")"));
    s.take("check-ready");
    check(s.m, {"/h/lease.pdf"}, {files({"/h/lease.pdf"}), good("/h/lease.pdf", lease), done("1 file checked")});
    s.take("check-good");
    // findChild gives the first match, or null when there is none, so the page must still be
    // showing the good result with its Why.
    s.take("check-good-details", [&] { s.root.findChild<Why*>()->toggle()->click(); });
    check(s.m, {"/h/lease-changed.pdf"},
          {files({"/h/lease-changed.pdf"}),
           answer("/h/lease-changed.pdf", "CHANGED", "Changed", "It was changed after it was sealed.", changed),
           done("1 file checked")});
    s.take("check-failed");

    QStringList ten;
    QList<QByteArray> three{files({})};
    for (int i = 1; i <= 10; ++i) {
        ten.append(QString("/h/scan-%1.pdf").arg(i));
    }
    // Ten files are listed but just the first three have answers, and no closing line follows, so
    // the run is pictured part way. The 3 and 10 passed below match these counts.
    three = {files(ten), good(ten[0]), good(ten[1]), good(ten[2])};
    checkBusy(s.m, ten, three, 3, 10);
    s.take("check-busy");
    s.m.stopChecking();
    // No output at all and counts of zero: the moment before even the list of files has come.
    checkBusy(s.m, {"/h/lease.pdf"}, {}, 0, 0);
    s.take("check-reading");
    s.m.stopChecking();

    fake::prints({R"({"error":"The check could not read its own settings."})"});
    // Called on the model directly with its own wait, because this run has to end in Trouble and
    // not in results.
    s.m.check({"/h/a.pdf"}, false);
    waitFor([&] { return std::holds_alternative<checking::Trouble>(s.m.checking()); });
    s.take("check-trouble");
    s.m.checkAnother();

    // The event keeps a pointer to this data and does not copy it, so the data must outlive the
    // event.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/h/lease.pdf")});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s.root, &enter);
    s.take("root-drop");
    // Ends the drag that the enter event began, so that the drop state does not carry over into
    // the next picture.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&s.root, &leave);

    fake::prints({R"({"error":"The engine of Tolvane is missing. Install Tolvane again."})"});
    bool loaded = false;
    // Waits for the callback and not for a desk, since the answer is an error and brings no desk
    // with it.
    s.m.load([&] { loaded = true; });
    waitFor([&] { return loaded; });
    s.take("root-trouble");

    // Last, since the practice company never arrives: the start page while it is being made.
    load(s.m, desk("new"));
    // Set after the load, which has to finish; the work started by the click is then what hangs.
    fake::stalls();
    s.take("start-getting-ready", [&] { s.root.findChild<Start*>()->practice()->click(); });
    return 0;
}
