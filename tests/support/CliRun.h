#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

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

    // Runs it to its end with nothing on standard input and its output dropped; its peak
    // resident memory in KiB, -1 when it could not be run.
    long PeakKiB(const QStringList& arguments) const {
        std::vector<std::string> strings{m_program.toStdString()};
        for (const QString& a : arguments)
            strings.push_back(a.toStdString());
        std::vector<std::string> environment;
        for (const QString& name : env.keys())
            environment.push_back((name + '=' + env.value(name)).toStdString());
        auto pointers = [](std::vector<std::string>& from) {
            std::vector<char*> to;
            for (std::string& s : from)
                to.push_back(s.data());
            to.push_back(nullptr);
            return to;
        };
        std::vector<char*> argv = pointers(strings);
        std::vector<char*> envp = pointers(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (int fd : {0, 1, 2})
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY,
                                             0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        rusage usage{};
        int status = 0;
        if (spawned != 0 || ::wait4(pid, &status, 0, &usage) != pid)
            return -1;
        return usage.ru_maxrss;
    }

    QTemporaryDir home; // its settings: $XDG_CONFIG_HOME/Korvo/Wendrell.conf
    QProcessEnvironment env;

private:
    QString m_program;
};
