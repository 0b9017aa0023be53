/*
 * Turns the results of a send to many targets into a table or a JSON document on standard output.
 * Both go through the same helpers for the wording, the screen's number and the count of
 * successes, so they agree on what was sent. Targets and results are matched by index, so the two
 * vectors must have the same length and order.
 */
#include "cli/TargetReport.h"

#include "cli/Messages.h"
#include "cli/TextColumns.h"
#include "platform/MessageText.h"
#include "res/Strings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace target_report {
namespace {

// These words are what scripts compare, unlike the text for people. Done is split in two, because
// a run that reached its end may still have passed over failed programs.
const char* ResultName(const SendReport& report) {
    switch (report.result) {
    case SendReport::Done:
        return report.failed.empty() ? "sent" : "programs-failed";
    case SendReport::PortFailed:
        return "port-failed";
    case SendReport::ProgramFailed:
        return "program-failed";
    case SendReport::FinishFailed:
        return "screen-failed";
    case SendReport::Stopped:
        return "stopped";
    case SendReport::NoProgram:
        break;
    }
    return "no-program";
}

QString FailedProgram(const SendReport::Failure& failure) {
    // The failure holds an index from 0, and people count from 1: index 4 is program 5.
    return QString::asprintf(str::kProgramFailed, failure.program + 1);
}

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
}

// Counts whole targets, not programs; one with a single failed program is not counted.
int SentCount(const std::vector<TargetResult>& results) {
    return static_cast<int>(std::count_if(results.begin(), results.end(),
                                          [](const TargetResult& r) { return Sent(r.report); }));
}

} // namespace

bool Sent(const SendReport& report) {
    return report.result == SendReport::Done && report.failed.empty();
}

QString ResultText(const SendReport& report, bool brief) {
    // The order matters: past this test and the next, the only case left is a run that was done
    // with failed programs.
    if (Sent(report))
        return Text(str::kTargetSent);
    if (report.result != SendReport::Done)
        return brief ? QString::fromStdString(report.message)
                     : say::Joined(QString::fromStdString(report.message), report.reason);
    // Gone on past failed programs: how many, then each.
    QString text = QString::asprintf(str::kSenderSummary, report.sent, int(report.failed.size()));
    if (!brief)
        for (const SendReport::Failure& failure : report.failed)
            text += QLatin1Char(' ') + say::Joined(FailedProgram(failure), failure.reason);
    return text;
}

QString Where(const Target& target, const TargetResult& result) {
    // A target given with a screen already has it in its text, so the number is added only where
    // it came from elsewhere.
    return target.screen ? target.text : target.text + QStringLiteral("@%1").arg(result.screen);
}

void PrintTable(const std::vector<Target>& targets, const std::vector<TargetResult>& results) {
    std::vector<std::array<QString, 4>> rows;
    rows.push_back({});
    // The first row holds the headings, so they count towards the widths. A row has four cells,
    // and the table of headings may have no more.
    for (std::size_t c = 0; c < std::size(str::kTargetHeadings); ++c)
        rows.back()[c] = Text(str::kTargetHeadings[c]);
    for (std::size_t k = 0; k < targets.size(); ++k)
        rows.push_back({targets[k].name, Where(targets[k], results[k]),
                        QString::asprintf(str::kTargetSeconds, results[k].seconds),
                        ResultText(results[k].report)});
    // Each column is as wide as its widest cell, measured by columns::Width and not by the
    // string's length.
    std::array<int, 4> widths{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], columns::Width(row[c]));
    for (const auto& row : rows) {
        QString line;
        // The last cell is left out and added unpadded, so a long result widens no other row.
        for (std::size_t c = 0; c + 1 < row.size(); ++c)
            line += columns::Padded(row[c], widths[c]) + QStringLiteral("  ");
        Print(line + row.back());
    }
    const int sent = SentCount(results);
    // The totals are all, sent and the rest: 5 targets with 3 sent give 5, 3, 2.
    Print(QString::asprintf(str::kTargetSummary, int(results.size()), sent,
                            int(results.size()) - sent));
}

void PrintJson(const std::vector<Target>& targets, const std::vector<TargetResult>& results) {
    QJsonArray list;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const SendReport& report = results[k].report;
        QJsonArray failed;
        // The programs that failed are listed with numbers from 1, as in the text; the list is
        // empty when none did.
        for (const SendReport::Failure& failure : report.failed)
            failed.append(QJsonObject{{"program", failure.program + 1},
                                      {"reason", QString::fromStdString(failure.reason)}});
        // The screen is the one used, whether or not the target named it. Seconds are rounded to
        // thousandths, 1.23456 to 1.235.
        list.append(QJsonObject{
            {"name", targets[k].name},
            {"target", Where(targets[k], results[k])},
            {"screen", results[k].screen},
            {"result", ResultName(report)},
            {"text", ResultText(report)},
            {"sent", report.sent},
            {"failed", failed},
            {"message", QString::fromStdString(report.message)},
            {"reason", QString::fromStdString(report.reason)},
            {"seconds", std::round(results[k].seconds * 1000) / 1000},
        });
    }
    const int sent = SentCount(results);
    // Here failed is a number of targets, while within a target the same key is the list of its
    // programs.
    const QJsonObject document{
        {"targets", list}, {"sent", sent}, {"failed", int(results.size()) - sent}};
    std::fputs(QJsonDocument(document).toJson(QJsonDocument::Indented).constData(), stdout);
}

} // namespace target_report
