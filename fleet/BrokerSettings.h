#pragma once

#include "fleet/BrokerAddress.h"

#include <QString>

#include <optional>

// How to reach the broker: its address, the account (read from a file only, never given on a
// command line) and, over TLS, the certificates of the authority that signed the broker's.
struct BrokerSettings {
    BrokerAddress address;
    QString username; // empty: no account
    QString password;
    QString caFile; // TLS: PEM certificates; empty: the system's
};

// The settings from their texts as a command line or a configuration file gives them:
// `credentialsFile` (may be empty) holds the user name on its first line and the password on
// its second, and is refused when others than its owner may read or write it. Nothing, and
// `error` set in the system's words, when a value is wrong or the file cannot be used.
std::optional<BrokerSettings> MakeBrokerSettings(const QString& broker,
                                                 const QString& credentialsFile,
                                                 const QString& caFile, QString& error);
