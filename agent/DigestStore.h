#pragma once

#include "fleet/ListMessage.h"

#include <QString>

#include <optional>

// What the agent knows of its screen across restarts: the digest of the list the screen
// holds, or that a send began and did not end whole, and the stamp of the newest list taken.
struct HeldList {
    QString digest;       // empty: no list known to be on the screen
    bool unknown = false; // the screen may hold part of a list: send the list again
    ListStamp stamp;

    bool operator==(const HeldList&) const = default;
};

// Where an agent keeps its HeldList, so that a restart neither sends a list the screen holds
// again nor trusts one it may not hold: one small file a screen in the state folder
// ("DIGEST" or "unknown", then the stamp), replaced whole on each change.
class DigestStore {
public:
    // The file for screen `name` (SITE/SCREEN) in `folder`.
    DigestStore(const QString& folder, const QString& name);

    // What is kept; nothing known when there is no file, unknown when it is damaged. Nothing
    // at all when the path names no regular file (a pipe, a device, a folder), which is never
    // waited on.
    std::optional<HeldList> Load() const;
    // False when it could not be written; the old file is then as it was.
    bool Save(const HeldList& held) const;
    // Removes what a write cut short by a kill left beside the file: its temporary files.
    void RemoveLeftovers() const;
    const QString& Path() const { return m_path; }

    // The state folder when none is named: systemd's StateDirectory, else
    // $XDG_STATE_HOME/barscreen (~/.local/state/barscreen).
    static QString DefaultFolder();

private:
    QString m_path;
};
