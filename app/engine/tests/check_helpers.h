/*
 * Builds the JSON lines a fake engine prints for a check, runs `Core::check` against it and
 * gathers the outcome with every progress report. A test installs an engine with these lines
 * first, then calls `check`, which returns once the result has arrived, and compares reports and
 * statuses.
 */
#pragma once

// Lines a fake engine prints for a check, and a way to run one and keep its progress reports.

#include "core.h"
#include "fake_engine.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace checks {

// Puts the names in unescaped, so they must hold no quote or backslash. For /a and /b the line is
// {"files":["/a","/b"]}.
inline QByteArray listed(const QStringList& files) {
    QByteArray line = R"({"files":[)";
    for (qsizetype i = 0; i < files.size(); ++i) {
        line += (i ? "," : "") + ('"' + files[i].toUtf8() + '"');
    }
    return line + "]}";
}

inline QByteArray verified(const QString& file) {
    return R"({"file":")" + file.toUtf8() + R"(","name":"n","status":"VERIFIED","ok":true,"label":"Verified","reason":"R"})";
}

inline QByteArray changed(const QString& file) {
    return R"({"file":")" + file.toUtf8() + R"(","name":"n","status":"CHANGED","ok":false,"label":"Changed","reason":"R"})";
}

inline const QByteArray finished = R"({"done":true,"summary":"2 files are what their seals say."})";
inline const QString stoppedEarly = "The check stopped early";

struct Report {
    int done;
    int total;
    bool onMainThread;
    bool operator==(const Report&) const = default;
};

struct Checking {
    Result<Core::Checked> result;
    QList<Report> reports;
};

inline Checking check(const QStringList& files) {
    QList<Report> reports;
    Result<Core::Checked> result = fake::await<Core::Checked>([&](QObject* receiver, Core::Done<Core::Checked> done) {
        return Core::check(
            files,
            [&](int accepted, int total) {
                // The thread is noted here, while the report is being delivered; afterwards it
                // could not be told.
                reports.append({accepted, total, QThread::currentThread() == QCoreApplication::instance()->thread()});
            },
            receiver, done);
    });
    return {std::move(result), reports};
}

// Reports come on the main thread, never count backwards within one file list, and end with `last`.
inline void expectReportsEndingWith(const QList<Report>& reports, Report last) {
    // Ends this helper when there is no report, since `last()` needs one.
    ASSERT_FALSE(reports.isEmpty());
    for (qsizetype i = 0; i < reports.size(); ++i) {
        EXPECT_TRUE(reports[i].onMainThread);
        // A changed total means a new file list, where the count may start again: 2 of 3 followed
        // by 0 of 5 is accepted, 2 of 3 followed by 1 of 3 is not.
        if (i > 0 && reports[i].total == reports[i - 1].total) {
            EXPECT_GE(reports[i].done, reports[i - 1].done);
        }
    }
    EXPECT_EQ(reports.last(), last);
}

// One text per answer, in answer order, such as "/a:VERIFIED", so that a whole check compares as
// one list.
inline QStringList statuses(const Core::Checked& checked) {
    QStringList result;
    for (const Answer& answer : checked.answers) {
        result << answer.file + ":" + answer.status;
    }
    return result;
}

}  // namespace checks
