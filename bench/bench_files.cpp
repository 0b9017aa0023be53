// Open and save of a full list, and the text conversion of a short and of a huge file.
#include "BenchFixtures.h"
#include "BenchTiming.h"

#include "data/QsdFile.h"
#include "tools/TextConvert.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The lists have static storage, which keeps 222 records each off the stack. g_list is both what
// the save writes and what the open reads back into, while the conversion has its own g_converted.
ProgramRecord g_list[qsd::kMaxPrograms];
ProgramRecord g_powerOn;
ProgramRecord g_converted[qsd::kMaxPrograms];

// Writes the 222 program lines first, then whole blocks of 1000 filler lines until the size
// reaches targetBytes. A target of 0 adds no filler, and a larger one can be overshot by up to a
// block.
void WriteText(const QString& path, qint64 targetBytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    std::string block;
    for (int i = 0; i < qsd::kMaxPrograms; ++i)
        block += MakeTextLine(i);
    f.write(block.data(), static_cast<qint64>(block.size()));
    // The rest of a huge file: more lines that are never used.
    std::string filler;
    for (int i = 0; i < 1000; ++i)
        filler += MakeTextLine(i + 1000);
    while (f.size() < targetBytes)
        f.write(filler.data(), static_cast<qint64>(filler.size()));
}

} // namespace

int main() {
    QTemporaryDir dir;
    for (int i = 0; i < qsd::kMaxPrograms; ++i)
        MakeProgram(g_list[i], i);
    // Index 999 gives entry mode 999 % 5 = 4, speed 999 % 10 = 9 and delay (999 % 25) * 10 = 240.
    MakeProgram(g_powerOn, 999);
    const qsd::Header header{3, 320, qsd::kMaxPrograms, 1};
    const QByteArray path = (dir.path() + "/list.qsd").toUtf8();
    const QByteArray rawPath = (dir.path() + "/raw.bin").toUtf8();
    const std::size_t fileSize = qsd::FileSize(header);

    // An array bound must be a compile-time constant, so the header is spelled out here with the
    // same count and power-on flag. The raw runs below move fileSize bytes through this buffer, so
    // it must hold at least that many.
    char buffer[qsd::FileSize({0, 0, qsd::kMaxPrograms, 1})];
    double save =
        MedianMicros(50, [&] { qsd::WriteFile(path.constData(), header, g_list, g_powerOn); });
    // QSaveFile also writes a temporary file and renames it on commit, so the baseline includes
    // the cost of replacing a file.
    double rawSave = MedianMicros(50, [&] {
        QSaveFile f(QString::fromUtf8(rawPath));
        f.open(QIODevice::WriteOnly);
        f.write(buffer, static_cast<qint64>(fileSize));
        f.commit();
    });
    qsd::Header read{};
    // Needs the file left by the save runs above, as the raw read needs raw.bin.
    double open =
        MedianMicros(50, [&] { qsd::ReadFile(path.constData(), read, g_list, g_powerOn); });
    double rawOpen = MedianMicros(50, [&] {
        QFile f(QString::fromUtf8(rawPath));
        f.open(QIODevice::ReadOnly);
        f.read(buffer, static_cast<qint64>(fileSize));
    });

    const QString shortText = dir.path() + "/short.txt";
    const QString hugeText = dir.path() + "/huge.txt";
    WriteText(shortText, 0);
    WriteText(hugeText, 100LL * 1024 * 1024);
    const QByteArray shortPath = shortText.toUtf8();
    const QByteArray hugePath = hugeText.toUtf8();
    const QByteArray outPath = (dir.path() + "/converted.qsd").toUtf8();
    textconv::ConvertSettings settings{0, 3, 0, 5, 3, 0, 2};
    // One conversion from text to data file; count carries the number of programs from the reading
    // to the writing. Both texts go to the same output file.
    auto convert = [&](const QByteArray& text) {
        int count = 0;
        textconv::ReadTextFile(text.constData(), settings, g_converted, count);
        textconv::WriteDataFile(outPath.constData(), settings, g_converted, count);
    };
    // Alternated, so that both see the same state of the disk and its caches.
    std::vector<double> shortRuns, hugeRuns;
    for (int i = 0; i < 40; ++i) {
        // With one repetition the median is that run's own time.
        shortRuns.push_back(MedianMicros(1, [&] { convert(shortPath); }));
        hugeRuns.push_back(MedianMicros(1, [&] { convert(hugePath); }));
    }
    std::sort(shortRuns.begin(), shortRuns.end());
    std::sort(hugeRuns.begin(), hugeRuns.end());
    const double convertShort = shortRuns[shortRuns.size() / 2];
    const double convertHuge = hugeRuns[hugeRuns.size() / 2];

    char m[64], b[64];
    // Times are in microseconds: 5000 is the 5 ms goal.
    std::snprintf(m, sizeof m, "%.2f ms", save / 1000);
    std::snprintf(b, sizeof b, "%.2f ms (raw QSaveFile of the same %zu bytes)", rawSave / 1000,
                  fileSize);
    Row("save, 222 programs + power-on program", m, b, "< 5 ms", save < 5000);
    std::snprintf(m, sizeof m, "%.2f ms", open / 1000);
    std::snprintf(b, sizeof b, "%.2f ms (raw QFile read of the same bytes)", rawOpen / 1000);
    Row("open, 222 programs + power-on program", m, b, "< 5 ms", open < 5000);
    std::snprintf(m, sizeof m, "%.2f ms (100 MB file)", convertHuge / 1000);
    std::snprintf(b, sizeof b, "%.2f ms (222-line file)", convertShort / 1000);
    // A short run of 2000 µs allows the huge file 2200 µs.
    Row("text conversion of 222 used lines", m, b, "within 10 % of the baseline",
        convertHuge <= convertShort * 1.10);
    // A missed goal shows only in the table, not in the exit status.
    return 0;
}
