#include "open_panel.h"

#include <QPushButton>
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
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
            if (folders_) {
                view->installEventFilter(this);
            }
        }
    }
    if (!folders_) {
        return;
    }
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->installEventFilter(this);
        // Qt renames the button "Open" while a folder is selected; here a folder is an answer
        // like a file, so the button keeps its text. Queued, to run after Qt's own update.
        connect(name, &QLineEdit::textChanged, this, &OpenPanel::keepConfirmText, Qt::QueuedConnection);
    }
    if (auto* list = findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel()) {
        // After Qt's own handler, which names the selected files only.
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OpenPanel::nameSelection);
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &OpenPanel::keepConfirmText,
                Qt::QueuedConnection);
    }
    connect(this, &QFileDialog::directoryEntered, this, &OpenPanel::keepConfirmText, Qt::QueuedConnection);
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
    // Without folders Qt's own rules hold: a folder is entered.
    if (!folders_) {
        QFileDialog::accept();
        return;
    }
    take();
}

void OpenPanel::take() {
    const QStringList chosen = selectedFiles();
    for (const QString& path : chosen) {
        // Qt's own rules tell the user about a name that is not there.
        if (!QFileInfo::exists(path)) {
            QFileDialog::accept();
            return;
        }
    }
    if (!chosen.isEmpty()) {
        QDialog::accept();
    }
}

bool OpenPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QFileDialog::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return QFileDialog::eventFilter(watched, event);
    }
    if (qobject_cast<QLineEdit*>(watched)) {
        // A name or path typed and then Enter, as in every file dialog: a folder is entered,
        // files are taken.
        QFileDialog::accept();
        return true;
    }
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (view && view->selectionModel() && view->selectionModel()->hasSelection()) {
        take();
        return true;
    }
    return QFileDialog::eventFilter(watched, event);
}

void OpenPanel::nameSelection() {
    auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const auto* list = findChild<QListView*>(QStringLiteral("listView"));
    // While the user types, the name field is theirs.
    if (!name || name->hasFocus() || !list || !list->selectionModel()) {
        return;
    }
    QStringList names;
    for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
        names.append(row.data().toString());
    }
    if (names.size() > 1) {
        for (QString& one : names) {
            one = '"' + one + '"';
        }
    }
    const QString all = names.join(' ');
    if (!all.isEmpty() && name->text() != all) {
        name->setText(all);
    }
}

void OpenPanel::keepConfirmText() {
    if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        if (auto* button = buttons->button(QDialogButtonBox::Open)) {
            button->setText(confirm_);
        }
    }
}
