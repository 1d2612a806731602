#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

#include <optional>

// The open panel: several files, and folders too when asked, confirmed with the given text.
// Qt's own dialog, the same on every desktop. With folders, the confirm button, and Enter on
// what was selected in the list, take selected folders as they take files, and the name field
// shows every entry that will be taken; a double-click still opens a folder, and so does a
// folder's path typed into the name field followed by Enter.
class OpenPanel final : public QFileDialog {
    Q_OBJECT

public:
    OpenPanel(bool folders, const QString& confirm, QWidget* parent = nullptr);

    // Runs a panel modally and gives the chosen URLs, or nothing when the user cancels.
    static std::optional<QList<QUrl>> run(bool folders, const QString& confirm, QWidget* parent);

    // The next `run` gives `answer` without showing a panel, so tests never wait on one.
    static void answerNext(std::optional<QList<QUrl>> answer);

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes what is selected and named, folders as files.
    void take();
    // Puts every selected entry in the name field, as Qt does for files only.
    void nameSelection();
    void keepConfirmText();

    bool folders_;
    QString confirm_;
};
