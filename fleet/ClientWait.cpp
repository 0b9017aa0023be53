/*
 * Blocks its caller on a nested event loop that the client's signals or a timer can end.
 */
#include "fleet/ClientWait.h"

#include "fleet/BrokerClient.h"

#include <QEventLoop>
#include <QTimer>

bool WaitOnClient(IBrokerClient& client, const std::function<bool()>& done, int seconds) {
    if (done())
        return true;
    // The loop is also the context of the timer and the connections, so they end with it on return
    // and the lambda's references are not used afterwards.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QObject::connect(&client, &IBrokerClient::MessageArrived, &loop, check);
    QObject::connect(&client, &IBrokerClient::Connected, &loop, check);
    QObject::connect(&client, &IBrokerClient::Refused, &loop, check);
    QObject::connect(&client, &IBrokerClient::Untrusted, &loop, check);
    QObject::connect(&client, &IBrokerClient::Lost, &loop, check);
    QObject::connect(&client, &IBrokerClient::TakenOver, &loop, check);
    QObject::connect(&client, &IBrokerClient::AllAcknowledged, &loop, check);
    // What came before the connections above is handled before this first check.
    QMetaObject::invokeMethod(&loop, check, Qt::QueuedConnection);
    loop.exec();
    // Asked afresh, because the loop ends the same way on a timeout.
    return done();
}
