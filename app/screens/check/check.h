#pragma once

#include "records.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class Busy;
class LazyColumn;
class Model;
class QVBoxLayout;
class Row;

namespace checking {
struct Answers;
struct Busy;
struct Trouble;
}  // namespace checking

// The page of the check tab: ready for files, busy checking, a failure, or the answers.
class Check final : public QWidget {
    Q_OBJECT

public:
    explicit Check(Model& m, QWidget* parent = nullptr);

    // The progress card while busy, else nothing.
    Busy* busy() const { return busy_; }
    // The column of a check of several files, else nothing; only the rows in view exist.
    LazyColumn* list() const { return list_; }
    // The rows that exist now, in the order of the answers.
    QList<Row*> rows() const;
    // The row of `file` while it exists.
    Row* rowOf(const QString& file) const;

private:
    // Builds the page anew for the model's state, with one function a state below; while
    // busy, only the counts change.
    void build();
    void addReady(QVBoxLayout& page);
    void addBusy(QVBoxLayout& page, const checking::Busy& busy);
    void addTrouble(QVBoxLayout& page, const checking::Trouble& trouble);
    // One answer on its own, or the list of several.
    void addAnswers(QVBoxLayout& page, const checking::Answers& answers);
    // The desk's note for this computer, when it has one.
    std::optional<QString> note() const;
    LazyColumn* makeList(const QList<Answer>& answers);

    Model& m_;
    QVBoxLayout* stack_;
    QWidget* body_ = nullptr;
    Busy* busy_ = nullptr;
    LazyColumn* list_ = nullptr;
    // The answers on show and the files whose rows are open; the list stays the same, open
    // rows and all, while only the desk changes.
    QList<Answer> answers_;
    QSet<QString> opened_;
    bool severalFolders_ = false;
};
