/*
 * Builds and takes apart the slash-separated names and topics of screens, checking site and screen
 * before a parser hands out a ScreenName or ScreenPattern. Names must be literal; only a pattern
 * may hold a wildcard, which Matches then weighs part by part.
 */
#include "fleet/ScreenName.h"

#include <QStringList>

namespace {

bool IsNamePart(const QString& part) {
    if (part.isEmpty())
        return false;
    for (const QChar c : part)
        if (c == '/' || c == '+' || c == '#' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool IsWild(const QString& part) {
    return part == QLatin1String("+");
}

} // namespace

QString ScreenName::Topic(const char* leaf) const {
    // The three-argument arg() fills its places in one pass, so a site named "%2" is not itself
    // replaced.
    return QStringLiteral("barscreen/%1/%2/%3").arg(site, screen, QLatin1String(leaf));
}

std::optional<ScreenName> ParseScreenName(const QString& text) {
    const QStringList parts = text.split('/');
    if (parts.size() != 2 || !IsNamePart(parts[0]) || !IsNamePart(parts[1]))
        return std::nullopt;
    return ScreenName{parts[0], parts[1]};
}

std::optional<ScreenName> ScreenOfTopic(const QString& topic, QString& leaf) {
    const QStringList parts = topic.split('/');
    if (parts.size() != 4 || parts[0] != QLatin1String("barscreen") || !IsNamePart(parts[1]) ||
        !IsNamePart(parts[2]))
        return std::nullopt;
    // `leaf` is written only on success and is not checked here: barscreen/a/b/x yields a/b with
    // leaf x.
    leaf = parts[3];
    return ScreenName{parts[1], parts[2]};
}

std::optional<ScreenPattern> ScreenPattern::Parse(const QString& text) {
    const QStringList parts = text.split('/');
    if (parts.size() != 2)
        return std::nullopt;
    // A wildcard must be the whole part: + passes, but a+ fails both tests.
    for (const QString& part : parts)
        if (!IsWild(part) && !IsNamePart(part))
            return std::nullopt;
    ScreenPattern pattern;
    pattern.m_parts = {parts[0], parts[1]};
    return pattern;
}

bool ScreenPattern::Matches(const ScreenName& name) const {
    return (IsWild(m_parts.site) || m_parts.site == name.site) &&
           (IsWild(m_parts.screen) || m_parts.screen == name.screen);
}

bool ScreenPattern::IsOneScreen() const {
    return !IsWild(m_parts.site) && !IsWild(m_parts.screen);
}
