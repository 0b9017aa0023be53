#include "fleet/ClientWait.h"

#include "fleet/MqttClient.h"

#include <QEventLoop>
#include <QTimer>

bool WaitOnClient(MqttClient& client, const std::function<bool()>& done, int seconds) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&client, &MqttClient::MessageArrived, &loop, check);
    QObject::connect(&client, &MqttClient::Connected, &loop, check);
    QObject::connect(&client, &MqttClient::Refused, &loop, check);
    QObject::connect(&client, &MqttClient::Untrusted, &loop, check);
    QObject::connect(&client, &MqttClient::Lost, &loop, check);
    QObject::connect(&client, &MqttClient::TakenOver, &loop, check);
    QObject::connect(&client, &MqttClient::AllAcknowledged, &loop, check);
    // What came before the connections above is handled before this first check.
    QMetaObject::invokeMethod(&loop, check, Qt::QueuedConnection);
    loop.exec();
    return done();
}
