#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// barscreen-cli run as a script runs it: a program of its own, with a settings folder of its
// own, no display and no port mapped by the shell that runs the tests.
struct CliResult {
    int status = -1;
    QByteArray out;
    QString err;
};

class CliRunner {
public:
    explicit CliRunner(QString program) : m_program(std::move(program)) {
        env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith("BARSCREEN_COM") || name == "DISPLAY" ||
                name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM")
                env.remove(name);
        env.insert("XDG_CONFIG_HOME", home.path());
        env.insert("HOME", home.path());
        env.insert("LC_ALL", "C.UTF-8");
    }

    // Runs it to its end; `input` is its standard input, `errorFile` and `outputFile` where
    // its standard error and output go when not to the result.
    CliResult Run(const QStringList& arguments, const QByteArray& input = {},
                  const QString& errorFile = {}, const QString& outputFile = {}) const {
        QProcess process;
        process.setProcessEnvironment(env);
        if (!errorFile.isEmpty())
            process.setStandardErrorFile(errorFile);
        if (!outputFile.isEmpty())
            process.setStandardOutputFile(outputFile);
        process.start(m_program, arguments);
        CliResult result;
        if (!process.waitForStarted())
            return result;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.out = process.readAllStandardOutput();
        result.err = QString::fromUtf8(process.readAllStandardError());
        if (process.exitStatus() == QProcess::NormalExit)
            result.status = process.exitCode();
        return result;
    }

    QTemporaryDir home; // its settings: $XDG_CONFIG_HOME/Korvo/Wendrell.conf
    QProcessEnvironment env;

private:
    QString m_program;
};
