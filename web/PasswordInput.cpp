/*
 * Gets one password from a person at a terminal or from a pipe, with the terminal's settings put
 * back before the line is handed on. Prompts go to standard error, so they stay out of redirected
 * output.
 */
#include "web/PasswordInput.h"

#include "platform/MessageText.h"
#include "res/Strings.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kMaxPassword = 1024;

QByteArray ReadLine() {
    // Two bytes beyond the longest password: one for the newline that fgets keeps, one for the
    // closing zero.
    char line[kMaxPassword + 2] = {};
    if (!std::fgets(line, sizeof line, stdin))
        return {};
    QByteArray text(line);
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text;
}

// A line typed with the terminal's echo off.
QByteArray ReadHidden(const char* prompt) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved{};
    // This fails when standard input is no terminal, and then no settings are changed or restored.
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const QByteArray line = ReadLine();
    // Restored before returning, even when nothing was read; otherwise the shell would stay
    // without echo.
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
    return line;
}

} // namespace

std::optional<QByteArray> ReadNewPassword(QString& error) {
    QByteArray password;
    if (::isatty(STDIN_FILENO)) {
        password = ReadHidden(str::kWebPasswordPrompt);
        if (ReadHidden(str::kWebPasswordAgain) != password) {
            error = Text(str::kWebPasswordsDiffer);
            return std::nullopt;
        }
    } else {
        password = ReadLine();
    }
    if (password.isEmpty()) {
        error = Text(str::kWebPasswordEmpty);
        return std::nullopt;
    }
    return password;
}
