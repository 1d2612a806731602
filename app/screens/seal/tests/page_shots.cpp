// Takes pictures of the seal and setup pages in the whole window: run it under a display with
// the folder to write them to.

#include "fake_engine.h"
#include "page_tests.h"
#include "root/root.h"
#include "setup/join.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>

using namespace pages;
using namespace std::chrono_literals;

namespace {

// Each string is one JSON member without a comma, so lists of them can be added together.
const QStringList company = {R"("company":"Acme Lettings")", R"("department":"Legal")"};
const QByteArray readyDesk =
    deskLine("ready", true, company + QStringList{R"("madeFor":"Legal team")", R"("madeBy":"Ana Ruiz")"});
const QByteArray noteDesk = deskLine(
    "ready", true,
    company + QStringList{R"("sealNote":"The seal key expires in 3 days. Ask your IT department for a new one.")"});
const QByteArray checkDesk = deskLine("check", false, company);

// A good lease.pdf gets the output name "lease (sealed).pdf" in the same folder. The name is
// copied first because `replace` changes a string in place. `error` is used only when `ok` is
// false.
Sealed sealed(const QString& name, bool ok, const QString& error = {}) {
    Sealed s;
    s.file = "/Users/ana/Desktop/" + name;
    s.name = name;
    s.ok = ok;
    if (ok) {
        s.out = "/Users/ana/Desktop/" + QString(name).replace(".pdf", " (sealed).pdf");
        s.outName = nameOf(*s.out);
    } else {
        s.error = error;
    }
    return s;
}

class Shots final {
public:
    explicit Shots(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder_);
        root_.resize(760, 700);
        // The answer is set before the window is shown, and the constructor returns only after the
        // wait for a desk, so the steps that follow start with one.
        fake::prints({readyDesk});
        root_.show();
        QApplication::setActiveWindow(&root_);
        waitFor([&] { return m_.desk().has_value(); });
    }

    // Lets 300 ms pass so that the window can catch up with the last change. A picture that cannot
    // be written is reported and the run goes on.
    void take(const QString& name) {
        pass(300ms);
        const QString path = folder_ + "/" + name + ".png";
        if (!root_.grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        }
    }

    // Sets the sealing states on the model directly, so no file is sealed. The forms come after
    // `readyDesk` is loaded because they take their default names from it.
    void seal() {
        m_.setTab(Model::Tab::seal);
        load(noteDesk);
        take("seal-ready-note");
        load(readyDesk);
        m_.setSealing(sealing::Form{{"/Users/ana/Desktop/lease.pdf"}});
        take("seal-form-one");
        // A different list of files, so the page builds a new form and does not keep the one just
        // pictured.
        m_.setSealing(sealing::Form{{"/Users/ana/Desktop/lease.pdf", "/Users/ana/Desktop/deed.pdf",
                                     "/Users/ana/Desktop/inventory.pdf"}});
        take("seal-form-three");
        m_.setSealing(sealing::Busy{});
        take("seal-busy");
        // Two of the three are sealed, so the title reads "2 of 3 files are sealed" and one card
        // shows an error.
        m_.setSealing(sealing::Done{{sealed("lease.pdf", true), sealed("deed.pdf", false, "This file is open in another program. Close it and try again."),
                                     sealed("inventory.pdf", true)}});
        take("seal-done-failure");
        // The model still holds the Done state, but a desk that cannot seal comes first on the
        // page.
        load(checkDesk);
        take("seal-cannot");
    }

    void setup() {
        // One script answers both lines typed below. It looks at its fourth argument: text
        // containing "refused" gets the error, anything else gets the plan.
        engine(R"(
case "$4" in
*refused*) echo '{"error":"This setup line is for another company."}' ;;
*) echo '{"share":"smb://files.acme.example/Sealing","department":"Lettings","authority":"SHA256:7F3A 91C2 0B4E D5A8 66F1 2C9D","downloads":true,"autostart":true,"reachable":false}' ;;
esac)");
        m_.setJoining(true);
        line("tolvane-setup:acme.example/lettings?k=7F3A91C20B4ED5A8");
        // The count must be exactly 1 here and 2 below, so each line entered has to lead to a
        // single call.
        waitFor([&] { return calls().size() == 1; });
        take("setup-plan");
        line("tolvane-setup:refused");
        waitFor([&] { return calls().size() == 2; });
        take("setup-refused");
        // Leaves the setup page, so that the next picture comes from the desk's waiting state.
        m_.setJoining(false);

        load(deskLine("waiting", false, {R"("key":"ZK4P 77QM 3JHD 9WXA")", R"("department":"Lettings")"}));
        take("setup-waiting");
    }

private:
    void load(const QByteArray& desk) {
        fake::prints({desk});
        // Waits for the callback, as a desk from an earlier load is already there and would end a
        // wait for one at once.
        bool loaded = false;
        m_.load([&] { loaded = true; });
        waitFor([&] { return loaded; });
    }

    void line(const QString& text) {
        // Gives null when the page is not a Join; nothing is entered then, though the time below
        // still passes.
        auto* join = qobject_cast<Join*>(root_.page());
        if (join) {
            join->editor()->setPlainText(text);
        }
        pass(1500ms);
    }

    // The model refers to the desktop and the window to the model, so they must be declared in
    // this order.
    QString folder_;
    FakeDesktop desktop_;
    Model m_{desktop_};
    Root root_{m_};
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Takes the colours from the style, so that the desktop's own palette does not show in the
    // pictures.
    application.setPalette(application.style()->standardPalette());
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_shots FOLDER\n");
        return 2;
    }
    // Built only after the argument check and after the application, which its widgets need.
    Shots shots(QString::fromLocal8Bit(argv[1]));
    shots.seal();
    shots.setup();
    return 0;
}
