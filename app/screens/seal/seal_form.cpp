/*
 * Collects the words for the seals and hands them to the model together with the files. Each field
 * writes straight into a member as the user types, and each edit decides anew whether the seal
 * button is enabled. What the file is gets asked for a single file only; with several, the model
 * is given no such text.
 */
#include "seal_form.h"

#include "kit/blank.h"
#include "kit/field.h"
#include "kit/heading.h"
#include "kit/pad.h"
#include "kit/panel.h"
#include "kit/pill.h"
#include "kit/shown_name.h"
#include "model.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QString withoutExtension(const QString& path) {
    const QString name = nameOf(path);
    // A leading dot starts a hidden name, not an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

namespace {

QString title(qsizetype count) {
    return count == 1 ? QStringLiteral("What should the seal say?") : QStringLiteral("What should the seals say?");
}

QString lead(const QStringList& files) {
    return files.size() == 1 ? shownName(nameOf(files.first()))
                             : QStringLiteral("%1 files. Each seal names its own file.").arg(files.size());
}

QString sealLabel(qsizetype count) {
    return count == 1 ? QStringLiteral("Seal the file") : QStringLiteral("Seal %1 files").arg(count);
}

}  // namespace

// `value(0)` yields an empty string for an empty list, where `first()` would not be allowed. With
// several files `what_` is still filled, but it is neither shown nor sent.
SealForm::SealForm(Model& m, const QStringList& files, const Desk& desk, QWidget* parent)
    : QWidget(parent),
      m_(m),
      files_(files),
      what_(withoutExtension(files.value(0))),
      madeFor_(desk.madeFor.value_or(QString())),
      madeBy_(desk.madeBy.value_or(QString())),
      seal_(new Pill(sealLabel(files.size()), Pill::Kind::main)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins({});
    stack->setSpacing(24);
    stack->addWidget(new Heading(title(files_.size()), lead(files_)));

    auto* panel = new Panel(24);
    panel->body()->setSpacing(18);
    // The handler keeps a reference to `text` long after this constructor ends, so pass members
    // here and never locals. The field is filled before it is connected, so the starting text
    // cannot set off the handler.
    auto addField = [&](const QString& name, const QString& hint, QString& text) {
        auto* field = new Field(name, hint);
        field->setText(text);
        connect(field, &Field::edited, this, [this, &text](const QString& typed) {
            text = typed;
            refresh();
        });
        panel->addWide(field);
    };
    if (one()) {
        addField(QStringLiteral("What it is"), QStringLiteral("Lease summary, 12 Example Street"), what_);
    }
    addField(QStringLiteral("Made for"), QStringLiteral("The person or team it is for"), madeFor_);
    addField(QStringLiteral("Made by"), QStringLiteral("You or your team"), madeBy_);
    stack->addWidget(panel);

    auto* cancel = new Pill(QStringLiteral("Cancel"));
    seal_->setDefault(true);
    cancel->setCancel(true);
    connect(seal_, &Pill::clicked, this, &SealForm::sealFiles);
    // Ends the form by changing the model's state; what was typed is not stored anywhere else.
    connect(cancel, &Pill::clicked, this, [this] { m_.setSealing(sealing::Ready{}); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(seal_, 0, Qt::AlignVCenter);
    buttons->addWidget(cancel, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    stack->addLayout(buttons);

    // Sets the button's first state: the desk's defaults may already fill everything, or leave a
    // name blank.
    refresh();
}

// Both names are needed in every case, and what the file is only when there is one file. Three
// files with both names filled are ready whatever `what_` holds.
bool SealForm::ready() const {
    return !blank(madeFor_) && !blank(madeBy_) && !(one() && blank(what_));
}

void SealForm::refresh() { seal_->setEnabled(ready()); }

void SealForm::sealFiles() {
    // Checked again here, so that the rule does not rest on the button's state alone.
    if (!ready()) {
        return;
    }
    const std::optional<QString> what = one() ? std::optional(what_) : std::nullopt;
    m_.seal(files_, what, madeFor_, madeBy_);
}
