#pragma once

#include "call.h"
#include "records.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

class Desktop;

namespace checking {
struct Ready {};
struct Busy {
    int done = 0;
    int total = 0;
};
struct Answers {
    QList<Answer> answers;
    QString summary;
};
struct Trouble {
    QString words;
};
}  // namespace checking

namespace sealing {
struct Ready {};
struct Form {
    QStringList files;
};
struct Busy {};
struct Done {
    QList<Sealed> all;
};
struct Trouble {
    QString words;
};
}  // namespace sealing

// The one source of truth for what the window shows. It lives on the main thread; every
// assignment to a published property emits that property's signal (even when the value is the
// same) and then `changed`. Views read it and change it only through its actions and the three
// setters `setTab`, `setJoining` and `setSealing`.
class Model final : public QObject {
    Q_OBJECT

public:
    enum class Tab { check, seal };
    using Checking = std::variant<checking::Ready, checking::Busy, checking::Answers, checking::Trouble>;
    using Sealing = std::variant<sealing::Ready, sealing::Form, sealing::Busy, sealing::Done, sealing::Trouble>;

    explicit Model(Desktop& desktop, QObject* parent = nullptr);

    const std::optional<Desk>& desk() const { return desk_; }
    Tab tab() const { return tab_; }
    const Checking& checking() const { return checking_; }
    const Sealing& sealing() const { return sealing_; }
    bool joining() const { return joining_; }
    bool starting() const { return starting_; }
    bool example() const { return example_; }
    const std::optional<QString>& trouble() const { return trouble_; }

    // The direct assignments that views make.
    void setTab(Tab tab);
    void setJoining(bool joining);
    void setSealing(Sealing sealing);

    // Actions. `finished` runs on the main thread once the action's engine work has been written.
    void load(std::function<void()> finished = {});
    void check(const QStringList& files, bool example);
    void received(const QStringList& files);
    void dropped(const QList<QUrl>& urls);
    void stopChecking();
    void checkAnother();
    void open(const Answer& answer);
    void seal(const QStringList& files, const std::optional<QString>& what, const QString& madeFor,
              const QString& madeBy);
    void practice(bool on);
    void join(const QString& line, const QString& department,
              std::function<void(std::optional<QString>)> finished);
    // `failed` gets a sentence, perhaps later, when the folder could not be shown at all.
    void show(const QString& path, std::function<void(const QString& words)> failed = {});
    void choose();

signals:
    void deskChanged();
    void tabChanged();
    void checkingChanged();
    void sealingChanged();
    void joiningChanged();
    void startingChanged();
    void exampleChanged();
    void troubleChanged();
    // After any published property was assigned.
    void changed();

private:
    // setters for the published state: each emits its signal and `changed`
    void setDesk(Desk desk);
    void setChecking(Checking checking);
    void setStarting(bool starting);
    void setExample(bool example);
    void setTrouble(std::optional<QString> trouble);

    Desktop& desktop_;

    std::optional<Desk> desk_;
    Tab tab_ = Tab::check;
    Checking checking_ = checking::Ready{};
    Sealing sealing_ = sealing::Ready{};
    bool joining_ = false;
    bool starting_ = false;
    bool example_ = false;
    std::optional<QString> trouble_;

    std::optional<Call> work_;
    QStringList waitingFiles_;
};
