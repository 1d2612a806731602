#include "open_panel.h"

#include <QPushButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTreeView>

namespace {

struct Prepared {
    std::optional<QList<QUrl>> answer;
};

std::optional<Prepared>& prepared() {
    static std::optional<Prepared> next;
    return next;
}

}  // namespace

OpenPanel::OpenPanel(bool folders, const QString& confirm, QWidget* parent)
    : QFileDialog(parent), folders_(folders), confirm_(confirm) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setLabelText(QFileDialog::Accept, confirm);
    setModal(true);
    for (auto* view : findChildren<QAbstractItemView*>()) {
        if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view)) {
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    if (folders_) {
        // Qt renames the button "Open" while a folder is selected; here a folder is an answer
        // like a file, so the button keeps its text. Queued, to run after Qt's own update.
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            connect(name, &QLineEdit::textChanged, this, &OpenPanel::keepConfirmText, Qt::QueuedConnection);
        }
        if (auto* list = findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel()) {
            connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OpenPanel::keepConfirmText,
                    Qt::QueuedConnection);
        }
        connect(this, &QFileDialog::directoryEntered, this, &OpenPanel::keepConfirmText, Qt::QueuedConnection);
    }
}

std::optional<QList<QUrl>> OpenPanel::run(bool folders, const QString& confirm, QWidget* parent) {
    if (auto next = std::exchange(prepared(), std::nullopt)) {
        return next->answer;
    }
    OpenPanel panel(folders, confirm, parent);
    if (panel.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return panel.selectedUrls();
}

void OpenPanel::answerNext(std::optional<QList<QUrl>> answer) {
    prepared() = Prepared{std::move(answer)};
}

void OpenPanel::accept() {
    // Without folders, or with a typed name, Qt's own rules hold: a folder is entered.
    if (!folders_ || !viewHasSelection()) {
        QFileDialog::accept();
        return;
    }
    const QStringList chosen = selectedFiles();
    for (const QString& path : chosen) {
        if (!QFileInfo::exists(path)) {
            QFileDialog::accept();
            return;
        }
    }
    if (!chosen.isEmpty()) {
        QDialog::accept();
    }
}

bool OpenPanel::viewHasSelection() const {
    const auto* list = findChild<QListView*>(QStringLiteral("listView"));
    return list && list->selectionModel() && list->selectionModel()->hasSelection();
}

void OpenPanel::keepConfirmText() {
    if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        if (auto* button = buttons->button(QDialogButtonBox::Open)) {
            button->setText(confirm_);
        }
    }
}
