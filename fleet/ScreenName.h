#pragma once

#include <QString>

#include <optional>

// A screen of the fleet, SITE/SCREEN, and its topics under barscreen/SITE/SCREEN/.
struct ScreenName {
    QString site;
    QString screen;

    QString Text() const { return site + '/' + screen; }
    // barscreen/SITE/SCREEN/`leaf`: list, live, insert, reset, status.
    QString Topic(const char* leaf) const;
    bool operator==(const ScreenName&) const = default;
};

// Each part not empty and free of MQTT's separators and wildcards (/ + #) and of control
// characters; nothing otherwise.
std::optional<ScreenName> ParseScreenName(const QString& text);

// The screen a topic barscreen/SITE/SCREEN/LEAF is for, with its leaf; nothing for another.
std::optional<ScreenName> ScreenOfTopic(const QString& topic, QString& leaf);

// Which screens a target names: SITE/SCREEN, SITE/+, +/SCREEN or +/+.
class ScreenPattern {
public:
    static std::optional<ScreenPattern> Parse(const QString& text);
    bool Matches(const ScreenName& name) const;
    // True without a wildcard: the pattern is one screen, known or not.
    bool IsOneScreen() const;
    QString Text() const { return m_parts.Text(); }

private:
    ScreenName m_parts; // "+" for either part stands for any
};

// The topic every screen's status is published on, for a subscription.
inline constexpr char kAllStatusTopics[] = "barscreen/+/+/status";
