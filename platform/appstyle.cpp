#include "platform/appstyle.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace appstyle {

namespace {

class ProgramStyle : public QProxyStyle {
public:
    explicit ProgramStyle(QStyle* base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        // An option may carry a palette or a state of its own: such a request is drawn afresh.
        if (option) return QProxyStyle::standardIcon(which, option, widget);
        // The arrows of the file dialogs turn with the writing direction.
        const Qt::LayoutDirection direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
        const int key = static_cast<int>(which) * 2 + (direction == Qt::RightToLeft ? 1 : 0);
        if (const auto it = icons_.constFind(key); it != icons_.constEnd()) return *it;
        const QIcon icon = QProxyStyle::standardIcon(which, option, widget);
        icons_.insert(key, icon);
        return icon;
    }

    QIcon Shared(const QString& name, const QIcon& made) {
        if (const auto it = named_.constFind(name); it != named_.constEnd()) return *it;
        named_.insert(name, made);
        return made;
    }

private:
    // Asked for on the window thread only (pixmaps are made nowhere else). They go with the style,
    // before the application does.
    mutable QHash<int, QIcon> icons_;
    QHash<QString, QIcon> named_;
};

ProgramStyle* Current() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return dynamic_cast<ProgramStyle*>(QApplication::style());
}

}  // namespace

void Install() {
    if (Installed() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // A style of its own under the proxy, of the kind the application chose: the application deletes
    // the style it had when another takes its place.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new ProgramStyle(base));
}

bool Installed() { return Current() != nullptr; }

QIcon SharedIcon(const QString& name, const QIcon& made) {
    ProgramStyle* style = Current();
    return style ? style->Shared(name, made) : made;
}

}  // namespace appstyle
