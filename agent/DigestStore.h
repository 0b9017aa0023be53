#pragma once

#include <QString>

// Where an agent keeps the digest of the list its screen holds, so that a restart does not
// send it again: one small file a screen in the state folder, replaced whole on each change.
class DigestStore {
public:
    // The file for screen `name` (SITE/SCREEN) in `folder`.
    DigestStore(const QString& folder, const QString& name);

    // The digest kept; empty when there is none or the file is damaged.
    QString Load() const;
    // False when it could not be written; the old file is then as it was.
    bool Save(const QString& digest) const;
    const QString& Path() const { return m_path; }

    // The state folder when none is named: systemd's StateDirectory, else
    // $XDG_STATE_HOME/barscreen (~/.local/state/barscreen).
    static QString DefaultFolder();

private:
    QString m_path;
};
