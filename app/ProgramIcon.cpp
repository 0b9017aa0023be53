#include "app/ProgramIcon.h"

#include "platform/widgets/DeferredIcon.h"

#include <QDir>

QIcon ProgramIcon() {
    // The resources live in a static library: nothing else would link them in.
    Q_INIT_RESOURCE(res);
    // Read when the window system or the About box first asks for it.
    return DeferredIcon([] {
        QIcon icon;
        const QDir sizes(QStringLiteral(":/res/icon128"));
        for (const QString& name : sizes.entryList(QDir::Files))
            icon.addFile(sizes.filePath(name));
        return icon;
    });
}
