/*
 * Keeps the state that the window shows and runs the engine work that changes it. An action calls
 * Core and returns; the callback later writes the result through the setters, whose signals tell
 * the views. work_ holds the handle of the latest shown check, so that a new check or a stop can
 * cancel it. Files that arrive before the first desk wait in waitingFiles_ until load has brought
 * one that can check.
 */
#include "model.h"

#include "core.h"
#include "desktop.h"
#include "failure.h"
#include "file_urls.h"

#include <memory>

Model::Model(Desktop& desktop, QObject* parent) : QObject(parent), desktop_(desktop) {}

void Model::setTab(Tab tab) {
    // The value is stored before the signals go out, so a slot that reads the model already sees
    // the new state. The other setters keep the same order.
    tab_ = tab;
    emit tabChanged();
    emit changed();
}

void Model::setJoining(bool joining) {
    joining_ = joining;
    emit joiningChanged();
    emit changed();
}

void Model::setSealing(Sealing sealing) {
    sealing_ = std::move(sealing);
    emit sealingChanged();
    emit changed();
}

void Model::setDesk(Desk desk) {
    desk_ = std::move(desk);
    emit deskChanged();
    emit changed();
}

void Model::setChecking(Checking checking) {
    checking_ = std::move(checking);
    emit checkingChanged();
    emit changed();
}

void Model::setStarting(bool starting) {
    starting_ = starting;
    emit startingChanged();
    emit changed();
}

void Model::setExample(bool example) {
    example_ = example;
    emit exampleChanged();
    emit changed();
}

void Model::setTrouble(std::optional<QString> trouble) {
    trouble_ = std::move(trouble);
    emit troubleChanged();
    emit changed();
}

void Model::load(std::function<void()> finished) {
    Core::state(this, [this, finished = std::move(finished)](Result<Desk> result) {
        if (result.ok()) {
            setDesk(std::move(result.value()));
            setTrouble(std::nullopt);
        } else {
            setTrouble(sentence(result.failure()));
        }
        // Runs after a failed load too, since an earlier desk may still be there. The exchange
        // empties the list, so a later load does not check the same files again; if the desk
        // cannot check, they go on waiting.
        if (!waitingFiles_.isEmpty() && desk_ && desk_->canCheck) {
            check(std::exchange(waitingFiles_, {}), false);
        }
        if (finished) {
            finished();
        }
    });
}

void Model::check(const QStringList& files, bool example) {
    if (work_) {
        work_->cancel();
    }
    setExample(example);
    // Shows 0 of 0 until the first report brings a total.
    setChecking(checking::Busy{});

    // The callbacks need the handle of their own work, which Core gives back only after it
    // started; a report that comes from a cancelled check is stale and must not be shown.
    auto mine = std::make_shared<Call>();
    auto progress = [this, mine](int done, int total) {
        // The second test keeps a late report from putting Busy over a state that has already
        // moved on, such as Ready.
        if (!mine->cancelled() && std::holds_alternative<checking::Busy>(checking_)) {
            setChecking(checking::Busy{done, total});
        }
    };
    *mine = Core::check(files, progress, this, [this, mine](Result<Core::Checked> result) {
        // Whoever cancelled, a newer check or stopChecking, sets the state itself; writing here
        // would overwrite it.
        if (mine->cancelled()) {
            return;
        }
        if (result.ok()) {
            setChecking(checking::Answers{std::move(result.value().answers), std::move(result.value().summary)});
        } else {
            setChecking(checking::Trouble{sentence(result.failure())});
        }
    });
    // A later cancel goes through this copy, and the callbacks look at *mine, so both must share
    // one cancelled state.
    work_ = *mine;
}

void Model::received(const QStringList& files) {
    setJoining(false);
    setTab(Tab::check);
    if (!desk_) {
        // Replaces files that were already waiting, so only the last delivery is checked.
        waitingFiles_ = files;
    } else if (desk_->canCheck) {
        check(files, false);
    }
}

void Model::dropped(const QList<QUrl>& urls) {
    const QStringList paths = localPaths(urls);
    if (paths.isEmpty()) {
        return;
    }
    // On the seal tab a drop only fills the form; sealing starts with a separate call to seal.
    if (tab_ == Tab::seal) {
        setSealing(sealing::Form{paths});
    } else {
        check(paths, false);
    }
}

void Model::stopChecking() {
    if (work_) {
        work_->cancel();
    }
    setChecking(checking::Ready{});
}

void Model::checkAnother() {
    setExample(false);
    setChecking(checking::Ready{});
}

void Model::open(const Answer& answer) {
    const QString path = answer.file;
    // Checks the file again, as it may have changed since its answer was shown. This check stays
    // out of work_ and checking_, so the window keeps its present state unless the file fails.
    Core::check({path}, [](int, int) {}, this, [this, path](Result<Core::Checked> result) {
        // Exactly one good answer is needed: a path that has become a folder could list several
        // files. Otherwise a visible check shows what was found.
        if (result.ok() && result.value().answers.size() == 1 && result.value().answers.front().good()) {
            desktop_.openFile(path);
        } else {
            check({path}, false);
        }
    });
}

void Model::seal(const QStringList& files, const std::optional<QString>& what, const QString& madeFor,
                 const QString& madeBy) {
    setSealing(sealing::Busy{});
    Core::seal(files, what, madeFor, madeBy, this, [this](Result<QList<Sealed>> result) {
        if (result.ok()) {
            setSealing(sealing::Done{std::move(result.value())});
        } else {
            setSealing(sealing::Trouble{sentence(result.failure())});
        }
    });
}

void Model::practice(bool on) {
    // Lets one switch run at a time. The flag is cleared below after success and failure alike; if
    // it stayed set, later calls would do nothing.
    if (starting_) {
        return;
    }
    setStarting(true);
    Core::practice(on, this, [this, on](Result<Desk> result) {
        if (result.ok()) {
            setDesk(std::move(result.value()));
            setTrouble(std::nullopt);
            setTab(Tab::check);
            setChecking(checking::Ready{});
            setSealing(sealing::Ready{});
            // Comes after the reset to Ready, which would otherwise hide the Busy state of this
            // check.
            if (on && desk_->examples && !desk_->examples->isEmpty()) {
                check(*desk_->examples, true);
            }
        } else {
            setTrouble(sentence(result.failure()));
        }
        setStarting(false);
    });
}

void Model::join(const QString& line, const QString& department,
                 std::function<void(std::optional<QString>)> finished) {
    Core::join(line, department, this, [this, finished = std::move(finished)](Result<Desk> result) {
        if (!result.ok()) {
            if (finished) {
                // The sentence goes only to the caller: trouble_ stays as it was, and joining_ is
                // not cleared.
                finished(sentence(result.failure()));
            }
            return;
        }
        setDesk(std::move(result.value()));
        setJoining(false);
        setChecking(checking::Ready{});
        setSealing(sealing::Ready{});
        if (finished) {
            finished(std::nullopt);
        }
    });
}

void Model::show(const QString& path, std::function<void(const QString& words)> failed) {
    desktop_.showFile(path, [failed = std::move(failed)] {
        if (failed) {
            failed(QStringLiteral("No file manager answered, and the folder could not be opened either."));
        }
    });
}

void Model::choose() {
    const bool checking = tab_ == Tab::check;
    const auto urls = desktop_.chooseFiles(checking, checking ? QStringLiteral("Check") : QStringLiteral("Choose"));
    if (urls) {
        // Chosen files take the same way as dropped ones, so the tab again decides between a check
        // and the form.
        dropped(*urls);
    }
}
