#pragma once

#include <QString>
#include <QStringList>

// A company's IT side on a computer of its own (a home in `folder`), working through the
// engine's admin commands as a person at a terminal would.
class ItDepartment final {
public:
    // Makes the company with its share folder at `share`.
    ItDepartment(const QString& folder, const QString& company, const QString& share);

    // The company's fingerprint, as the admin command printed it.
    const QString& fingerprint() const { return fingerprint_; }
    QString setupLine(const QString& department) const;
    // Approves the Mac that shows `key`; gives what the command printed.
    QString approve(const QString& key) const;

private:
    // Runs "corvellseal admin ..." and gives its standard output; throws when it fails.
    QString admin(const QStringList& arguments) const;

    QString folder_;
    QString share_;
    QString fingerprint_;
};
