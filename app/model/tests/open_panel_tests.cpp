/*
 * Works Qt's file dialog as a user would, to pin down how OpenPanel treats folders. With folders
 * allowed, confirming takes whatever is selected; without them, confirming a folder goes into it.
 * In both modes a double-click on a folder goes into it. Most tests build a Shown, wait for ready,
 * select entries through the list's selection model, and then look at the result, the current
 * directory and the chosen URLs.
 */
#include "open_panel.h"
#include "system_desktop.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// A folder holding one file and one folder, shown in a panel that is not modal, so the test
// can work it.
struct Shown {
    // Declared before the panel and therefore destroyed after it, so the folder is still there for
    // as long as the panel looks at it.
    QTemporaryDir place;
    QString file;
    QString folder;
    OpenPanel panel;
    QListView* list = nullptr;
    QFileSystemModel* files = nullptr;

    Shown(bool folders, const QString& confirm) : panel(folders, confirm) {
        file = place.path() + "/lease.pdf";
        folder = place.path() + "/inbox";
        QFile(file).open(QIODevice::WriteOnly);
        QDir().mkpath(folder);
        panel.setDirectory(place.path());
        // A modal panel would be no use here: the test itself has to go on and send it clicks and
        // keys.
        panel.setModal(false);
        panel.show();
        list = panel.findChild<QListView*>("listView");
        // Both pointers stay null when Qt's list or its file system model isn't found; ready then
        // returns false.
        files = list ? qobject_cast<QFileSystemModel*>(list->model()) : nullptr;
    }

    bool ready() {
        // The file system model reads folders in the background, so the entries may not be there
        // at once. The wait ends as soon as both are known, or fails after 60 seconds.
        return list && files && QTest::qWaitFor([&] { return files->index(file).isValid() && files->index(folder).isValid(); }, 60'000);
    }

    void select(const QStringList& paths) {
        // Starts from nothing, so the paths given are the whole selection. Call ready first,
        // because the indexes are invalid until the model knows the entries.
        list->selectionModel()->clearSelection();
        for (const QString& path : paths) {
            list->selectionModel()->select(files->index(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Looked up by its role, since its text is one of the things under test.
    QPushButton* confirm() { return panel.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open); }
};

TEST(OpenPanel, IsQtsOwnPanelForSeveralFilesWithTheConfirmText) {
    for (const bool folders : {true, false}) {
        OpenPanel panel(folders, folders ? "Check" : "Choose");
        EXPECT_TRUE(panel.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(panel.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(panel.labelText(QFileDialog::Accept), folders ? "Check" : "Choose");
        EXPECT_TRUE(panel.isModal());
        // The dialog has a list and a detail view, and either may be on show, so several entries
        // must be selectable in both.
        for (const char* name : {"listView", "treeView"}) {
            auto* view = panel.findChild<QAbstractItemView*>(name);
            ASSERT_NE(view, nullptr) << name;
            EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection) << name;
        }
    }
}

TEST(OpenPanel, WithFoldersTheConfirmButtonTakesEverySelectedEntry) {
    Shown shown(true, "Check");
    ASSERT_TRUE(shown.ready());
    shown.select({shown.folder});
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.confirm()->text(), "Check") << "a selected folder does not turn the button into Open";
    EXPECT_TRUE(shown.confirm()->isEnabled());

    shown.select({shown.file, shown.folder});
    QTest::mouseClick(shown.confirm(), Qt::LeftButton);
    EXPECT_EQ(shown.panel.result(), QDialog::Accepted);
    QList<QUrl> chosen = shown.panel.selectedUrls();
    // The dialog promises no order, so the URLs are sorted; "inbox" then comes before "lease.pdf".
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, QList<QUrl>({QUrl::fromLocalFile(shown.folder), QUrl::fromLocalFile(shown.file)}));
}

TEST(OpenPanel, WithFoldersTheNameFieldShowsEverySelectedEntry) {
    Shown shown(true, "Check");
    ASSERT_TRUE(shown.ready());
    auto* name = shown.panel.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    shown.list->setFocus();
    shown.select({shown.folder});
    EXPECT_EQ(name->text(), "inbox");
    shown.select({shown.folder, shown.file});
    // One name stands plain, several are quoted and separated by spaces. Splitting at spaces works
    // because neither name contains one.
    QStringList named = name->text().split(' ');
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, QStringList({"\"inbox\"", "\"lease.pdf\""}));
}

TEST(OpenPanel, EnterAfterATypedFolderPathGoesIntoTheFolder) {
    Shown shown(true, "Check");
    ASSERT_TRUE(shown.ready());
    auto* name = shown.panel.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // Pasted, as the line edit's completer would take typed keys away from a test.
    name->setText(shown.folder + "/");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.panel.directory().absolutePath() == shown.folder; }, 60'000));
    EXPECT_TRUE(shown.panel.isVisible());
    // Even with folders allowed, a typed folder path is a place to go, not an answer.
    EXPECT_NE(shown.panel.result(), QDialog::Accepted);
}

TEST(OpenPanel, EnterOnWhatTheUserSelectedInTheListTakesFoldersToo) {
    Shown shown(true, "Check");
    ASSERT_TRUE(shown.ready());
    shown.list->setFocus();
    shown.select({shown.folder, shown.file});
    QTest::keyClick(shown.list, Qt::Key_Return);
    EXPECT_EQ(shown.panel.result(), QDialog::Accepted);
    QList<QUrl> chosen = shown.panel.selectedUrls();
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, QList<QUrl>({QUrl::fromLocalFile(shown.folder), QUrl::fromLocalFile(shown.file)}));
}

TEST(OpenPanel, ADoubleClickStillOpensAFolder) {
    for (const bool folders : {true, false}) {
        Shown shown(folders, folders ? "Check" : "Choose");
        ASSERT_TRUE(shown.ready());
        // Whichever of the two views is on show.
        QAbstractItemView* view = shown.list;
        if (!view->isVisible()) {
            view = shown.panel.findChild<QTreeView*>("treeView");
        }
        ASSERT_TRUE(view && view->isVisible());
        const QModelIndex index = shown.files->index(shown.folder);
        // Brings the entry into view, so that the centre of its rectangle is a point the mouse can
        // hit.
        view->scrollTo(index);
        // A double-click as a mouse gives it: a click first, then the double-click.
        const QPoint where = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, where);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.panel.directory().absolutePath() == shown.folder; }, 60'000));
        EXPECT_TRUE(shown.panel.isVisible());
        EXPECT_NE(shown.panel.result(), QDialog::Accepted);
    }
}

TEST(OpenPanel, WithoutFoldersAChosenFolderIsOpenedNotTaken) {
    Shown shown(false, "Choose");
    ASSERT_TRUE(shown.ready());
    shown.select({shown.folder});
    shown.panel.accept();
    EXPECT_NE(shown.panel.result(), QDialog::Accepted);
    // The accept was turned into a step into the folder, and the panel stays undecided.
    EXPECT_EQ(shown.panel.directory().absolutePath(), shown.folder);

    shown.panel.setDirectory(shown.place.path());
    // The panel has just come back from the inner folder, so both entries must be known again
    // before one is selected.
    ASSERT_TRUE(shown.ready());
    shown.select({shown.file});
    shown.panel.accept();
    EXPECT_EQ(shown.panel.result(), QDialog::Accepted);
    EXPECT_EQ(shown.panel.selectedUrls(), QList<QUrl>{QUrl::fromLocalFile(shown.file)});
}

TEST(OpenPanel, AnAnswerGivenBeforehandIsTakenWithoutShowingAPanel) {
    SystemDesktop desktop;
    const QList<QUrl> urls{QUrl::fromLocalFile("/files/a.pdf")};
    OpenPanel::answerNext(urls);
    EXPECT_EQ(desktop.chooseFiles(true, "Check"), urls);
    // An empty optional stands for a cancelled panel, and chooseFiles must pass it on as such
    // rather than as an empty list.
    OpenPanel::answerNext(std::nullopt);
    EXPECT_EQ(desktop.chooseFiles(false, "Choose"), std::nullopt);
}

}  // namespace
