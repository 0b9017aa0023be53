#pragma once

#include <QString>

class MqttClient;

// How often a broker that stays away is said in the log: the first failure of a run of them,
// then at most once a minute, with how many were not said in between.
class FailureLog {
public:
    static constexpr qint64 kQuietMs = 60 * 1000;
    enum class Say { Nothing, First, Again };

    // A failure at `nowMs` (any steady clock): whether and how to say it; for Again, `unsaid`
    // is how many failures came since the last one said.
    Say Failed(qint64 nowMs, int& unsaid);
    // Connected: the next failure begins a new run and is said at once.
    void Connected();

private:
    bool m_inRun = false;
    qint64 m_saidMs = 0;
    int m_unsaid = 0;
};

// Says in the agent's log what becomes of its connection to `broker`: failures (by the rule
// above), being pushed off by another client with its id, and a refusal no further attempt
// can change (the account, the broker's certificate), which ends the event loop with exit
// status 3 so that systemd starts the agent again and the journal says why.
void LogBrokerConnection(MqttClient& client, const QString& name, const QString& broker);
