#pragma once

#include "app/BarScreenDlg.h"
#include "support/RecordingControl.h"
#include "support/ScriptedPrompt.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A main window on the offscreen platform with a recording control, scripted answers and
// a settings folder of its own.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        qputenv("HOME", configHome.path().toUtf8());
    }

    // Builds the window and runs its initialisation, as DoModal does before the modal loop.
    CBarScreenDlg& Open() {
        dlg = std::make_unique<CBarScreenDlg>(&control, prompt);
        dlg->OnInitDialog();
        return *dlg;
    }

    QString SettingsPath() const { return configHome.path() + "/Korvo/Wendrell.conf"; }

    QTemporaryDir configHome;
    RecordingControl control;
    ScriptedPrompt prompt;
    std::unique_ptr<CBarScreenDlg> dlg;
};
