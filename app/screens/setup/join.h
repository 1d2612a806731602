#pragma once

#include "call.h"
#include "failure.h"
#include "records.h"

#include <QString>
#include <QWidget>

#include <optional>

class Facts;
class Field;
class Model;
class Pill;
class QPlainTextEdit;
class QTimer;
class Trouble2;
class Words;

// The company setup page: reads a pasted setup line, shows what it would do, and joins. It is
// the one page that asks the engine itself, to read the line while it is being pasted.
class Join final : public QWidget {
    Q_OBJECT

public:
    explicit Join(Model& m, QWidget* parent = nullptr);
    ~Join() override;

    QPlainTextEdit* editor() const { return editor_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void lineChanged();
    // Forgets what is known about the line and reads it once it has been still for a while.
    void readAgain();
    void readLine();
    void planned(Result<Plan> result);
    void joinNow();
    void joined(std::optional<QString> trouble);
    // Shows what is known now: the plan of the line read, the trouble, and whether Set up may
    // be pressed, each in a function of its own.
    void refresh();
    void showPlan();
    void showTrouble();
    void showSetUp();

    Model& m_;
    QString line_;
    QString department_;
    std::optional<Plan> plan_;
    std::optional<QString> trouble_;
    bool busy_ = false;
    bool focusedOnce_ = false;

    // The reading of the line under way; a newer line cancels it, and an answer that comes
    // back for an older reading is dropped.
    QTimer* still_;
    std::optional<Call> reading_;
    int readings_ = 0;

    QPlainTextEdit* editor_;
    QWidget* planRows_;
    Field* departmentField_;
    Facts* facts_;
    Words* sentence_;
    Trouble2* troubleBox_;
    Pill* setUp_;
};

// What joining with `plan` does, in one sentence for the person who is about to join.
QString joinSentence(const Plan& plan);
// The company folder as the plan names it, and whether it can be reached now.
QString companyFolder(const Plan& plan);
