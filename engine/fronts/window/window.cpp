/*
 * Runs one command from its words and answers in JSON lines on standard output. run makes ready,
 * then dispatch picks the command by its first word; the short ones print a single record, while
 * check and seal go through a list of files and print a line for each. What goes wrong is thrown
 * and ends in run, which prints it as an error line and still returns 0, so a caller has to read
 * the output to learn of a failure.
 */
#include "fronts/window/window.h"

#include "base/arguments.h"
#include "base/crypto.h"
#include "base/files.h"
#include "base/inorder.h"
#include "base/output.h"
#include "base/refusal.h"
#include "base/words.h"
#include "operations/checking.h"
#include "operations/desk.h"
#include "operations/joining.h"
#include "operations/practice.h"
#include "operations/sealing.h"
#include "operations/watching.h"
#include "storage/places.h"
#include "storage/setup.h"

#include <atomic>

namespace window {
namespace {

using nlohmann::json;

// Said for a failure that is not a Refusal, so that no internal text reaches the reader.
const char* const generic = "The engine could not finish this. Nothing was confirmed. Try again.";

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The output keeps one order: the files line, an answer for each file in that same order, then the
// done line with the summary.
void check(const Arguments& arguments) {
    if (arguments.paths.empty()) throw Refusal("No files were given to check.");
    const std::vector<std::string> found = checking::expand(arguments.paths);
    // Known before the files line, so that a state that cannot be read ends the check at once.
    const checking::Trust trust(trusted());
    output::line({{"files", found}});
    std::atomic<std::size_t> verified = 0;
    // The first function runs on several threads at once, so the count it shares is atomic and the
    // trust it reads is const; the total is read only after inOrder has returned.
    inOrder(
        found.size(),
        [&](std::size_t i) {
            json answer;
            // One file's failure becomes its own answer, so the rest are still checked and no file
            // in the list goes unanswered.
            try {
                answer = checking::one(found[i], trust);
            } catch (const std::exception&) {
                answer = {{"file", found[i]}, {"name", files::nameOf(found[i])}, {"status", "UNREADABLE"},
                          {"ok", false},      {"label", "Not readable"},
                          {"reason", "It could not be checked, so nothing was confirmed."}};
            }
            if (answer.value("ok", false)) ++verified;
            return output::answer(answer);
        },
        [](std::span<const std::string> answers) {
            // Those ready together go out in one write.
            std::string lines;
            for (const std::string& answer : answers) {
                // The line break goes only between answers: two of them become one text with a
                // single break in the middle.
                if (!lines.empty()) lines += '\n';
                lines += answer;
            }
            output::send(std::move(lines));
        });
    output::line({{"done", true}, {"summary", checking::summary(verified.load(), found.size())}});
}

// What the seal form should offer first next time.
void remember(const sealing::Words& words) {
    try {
        // Practice is asked first, so while it is on, the real setup keeps its own first values.
        if (Practice::load()) {
            Practice::remember(words.madeBy, words.madeFor);
        } else if (auto setup = Setup::load()) {
            setup->madeBy = words.madeBy;
            setup->madeFor = words.madeFor;
            setup->save();
        }
    } catch (const std::exception&) {
        // The seals are made; only the form's first values are lost.
    }
}

// The words, the paths and the right to seal are all tested before the first file is sealed, so
// those refusals leave every file as it was.
void seal(const Arguments& arguments) {
    sealing::Words words;
    words.madeFor = arguments.required("made-for", "Say whom the seal is made for.");
    words.madeBy = arguments.required("made-by", "Say who made it.");
    if (const std::string* what = arguments.option("what")) words.what = *what;
    if (blank(words.madeFor)) throw Refusal("Say whom the seal is made for.");
    if (blank(words.madeBy)) throw Refusal("Say who made it.");
    if (arguments.paths.empty()) throw Refusal("No files were given to seal.");
    auto sealer = Sealer::find();
    json now;
    std::string mode;
    if (!sealer) {
        // Looking at the desk takes in an approval that came since the window last asked.
        now = desk::now();
        mode = now.value("mode", "");
        // Only a ready desk is worth a second look. The record is kept in now because its note may
        // be needed for the refusal below.
        if (mode == "ready") sealer = Sealer::find();
    }
    if (!sealer) {
        const std::string& machine = ::words::machine;
        if (mode == "waiting") throw Refusal("This " + machine + " cannot seal until your IT department approves it.");
        // The desk's note says why, such as a withdrawn approval.
        if (mode == "check") {
            throw Refusal(now.value("sealNote", "This " + machine + " checks files, but it cannot seal."));
        }
        throw Refusal("This " + machine + " is not set up to seal yet. Paste the setup line from your IT department "
                      "first.");
    }
    // Each line goes out as its file is done. If one throws, those before it stay sealed and told,
    // and the words are not remembered.
    for (const std::string& path : arguments.paths) output::line(sealing::file(path, words, *sealer));
    remember(words);
}

void dispatch(const std::vector<std::string>& words) {
    if (words.empty()) throw Refusal("The engine was started without a command.");
    const std::string& command = words[0];
    if (command == "state") {
        Arguments::read(words, {});
        const json now = desk::now();
        watching::keepUp();
        output::line(now);
    } else if (command == "practice") {
        Arguments::read(words, {});
        Practice::start();
        output::line(desk::now());
    } else if (command == "stop-practice") {
        Arguments::read(words, {});
        Practice::stop();
        output::line(desk::now());
    } else if (command == "read-line") {
        Arguments arguments = Arguments::read(words, {"line"});
        output::line(joining::plan(arguments.required("line", "Paste the setup line that your IT department sent you.")));
    } else if (command == "join") {
        Arguments arguments = Arguments::read(words, {"line", "department"});
        const json joined =
            joining::join(arguments.required("line", "Paste the setup line that your IT department sent you."),
                          arguments.required("department", "Name your department, as your IT department calls it."));
        watching::keepUp();
        output::line(joined);
    } else if (command == "check") {
        check(Arguments::read(words, {}));
    } else if (command == "seal") {
        seal(Arguments::read(words, {"made-for", "made-by", "what"}));
    } else {
        throw Refusal("The engine does not know the command \u201c" + command + "\u201d.");
    }
}

}  // namespace

int run(const std::vector<std::string>& words) {
    try {
        // These come before any command and inside the try, so that a failure in them is told like
        // any other.
        crypto::start();
        files::sweep(places::engine());
        dispatch(words);
    } catch (const Refusal& refusal) {
        output::error(refusal.what());
    } catch (const std::exception&) {
        output::error(generic);
    }
    return 0;
}

}  // namespace window
