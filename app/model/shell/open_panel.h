#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

#include <optional>

// The open panel: several files, and folders too when asked, confirmed with the given text.
// Qt's own dialog, the same on every desktop; its confirm button also takes selected folders,
// while a double-click still opens a folder.
class OpenPanel final : public QFileDialog {
    Q_OBJECT

public:
    OpenPanel(bool folders, const QString& confirm, QWidget* parent = nullptr);

    // Runs a panel modally and gives the chosen URLs, or nothing when the user cancels.
    static std::optional<QList<QUrl>> run(bool folders, const QString& confirm, QWidget* parent);

    // The next `run` gives `answer` without showing a panel, so tests never wait on one.
    static void answerNext(std::optional<QList<QUrl>> answer);

    void accept() override;

private:
    bool viewHasSelection() const;
    void keepConfirmText();

    bool folders_;
    QString confirm_;
};
