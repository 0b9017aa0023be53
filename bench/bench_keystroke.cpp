// A keystroke in the editor with the whole list rewritten, 222 programs against 1.
#include "BenchFixtures.h"
#include "BenchTiming.h"

#include "app/BarScreenDlg.h"
#include "support/RecordingControl.h"
#include "support/ScriptedPrompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double PerKeystroke(int programs) {
    RecordingControl control;
    ScriptedPrompt prompt;
    CBarScreenDlg dlg(&control, prompt);
    dlg.OnInitDialog();
    for (int i = 0; i < programs; ++i)
        MakeProgram(dlg.m_slots[i], i, 10);
    dlg.RebuildList(programs - 1, 1);
    auto* edit = dlg.Control<QLineEdit>(1007);
    edit->end(false);
    int typed = 0;
    return MedianMicros(200, [&] {
        // Type a character, and take one back now and then so the text stays short.
        if (++typed % 20 == 0)
            edit->backspace();
        else
            edit->insert(QStringLiteral("甲"));
    });
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    double full = PerKeystroke(CBarScreenDlg::kMaxPrograms);
    double one = PerKeystroke(1);
    char m[64], b[64];
    std::snprintf(m, sizeof m, "%.3f ms", full / 1000);
    std::snprintf(b, sizeof b, "%.3f ms (1 program listed)", one / 1000);
    Row("keystroke in the editor, 222 programs listed", m, b, "< 2 ms", full < 2000);
    return 0;
}
