// Window geometry of the settings store, for windows (links the widget library).
// The stored sizes are outer sizes. A window system may put its frame around a window only once
// the window is on the screen, so the outer size of a window restored before that is not known
// yet: the frame is then taken from a framed window already shown, and the size is put right
// once the window's own frame is known. Saving writes what was asked for while that is pending.
// A maximised or minimised window stores its normal geometry, with the frame it has when normal.
#include "services/settings/IniHandler.h"

#include "services/settings/form_bounds.h"
#include "services/settings/form_frame.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace {

// How long a shown window may take to get its frame before it is taken to have none.
constexpr int FrameWaitMs = 3000;

QList<QRect> screenRects()
{
    QList<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects.append(screen->availableGeometry());
    return rects;
}

// The main window's screen, or the window's own while there is no main window.
QRect homeScreen(const QWidget *form)
{
    const QWidget *home = form;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w)) {
            home = w;
            break;
        }
    const QScreen *screen = home->screen() ? home->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(), form->frameGeometry().size());
}

int stateOf(const QWidget &form)
{
    if (form.isMinimized())
        return 1;
    if (form.isMaximized())
        return 2;
    return 0;
}

bool frameless(const QWidget &form)
{
    return form.windowFlags().testFlag(Qt::FramelessWindowHint) || form.windowType() == Qt::Popup ||
           form.windowType() == Qt::ToolTip || form.windowType() == Qt::SplashScreen;
}

// The frame around the client area, where the window system has told it.
std::optional<QMargins> knownFrame(const QWidget &form)
{
    if (frameless(form))
        return QMargins();
    if (!form.testAttribute(Qt::WA_WState_Created) || !form.isVisible())
        return std::nullopt;
    const QRect outer = form.frameGeometry();
    const QRect client = form.geometry();
    if (outer.size() == client.size())
        return std::nullopt;
    return QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                    outer.bottom() - client.bottom());
}

// The frame of a framed window on the screen, the likeliest frame of a window yet to be shown.
QMargins likelyFrame(const QWidget &form)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &form && w->windowType() == form.windowType())
            if (const auto frame = knownFrame(*w); frame && !frame->isNull())
                return *frame;
    return QMargins();
}

// Follows a window's events: puts it to its wanted outer rectangle once its frame is known, and
// keeps its normal frame, for storing its normal geometry while it is maximised.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QWidget *form) : QObject(form), fForm(form)
    {
        setObjectName(QStringLiteral("form_frame_watch"));
        // A window system that never tells a frame gets its time, then is taken to put none.
        fWait.setSingleShot(true);
        fWait.setInterval(FrameWaitMs);
        connect(&fWait, &QTimer::timeout, this, [this] { see(form_frame::Event::Waited); });
        form->installEventFilter(this);
    }
    form_frame::Tracker &tracker() { return fTracker; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != fForm)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            fWait.start();
            see(form_frame::Event::Shown);
            break;
        case QEvent::WindowStateChange:
            fWait.start();
            see(form_frame::Event::StateChanged);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            see(form_frame::Event::Placed);
            break;
        default:
            if (fTracker.settling())
                see(form_frame::Event::Other);
            break;
        }
        return false;
    }

private:
    void see(form_frame::Event event)
    {
        const auto placement = fTracker.seen({event, stateOf(*fForm) == 0, knownFrame(*fForm)});
        if (!placement)
            return;
        // Not amid an event such as a paint that knows nothing of it.
        if (event == form_frame::Event::Other)
            QTimer::singleShot(0, this, [this, put = *placement] { place(put); });
        else
            place(*placement);
    }
    void place(const form_frame::Placement &placement)
    {
        fForm->resize(placement.clientSize);
        fForm->move(placement.outerTopLeft);
    }

    QWidget *fForm;
    form_frame::Tracker fTracker;
    QTimer fWait;
};

FrameWatch *watchOf(const QWidget *form)
{
    for (QObject *child : form->children())
        if (child->objectName() == QLatin1String("form_frame_watch"))
            if (auto *watch = dynamic_cast<FrameWatch *>(child))
                return watch;
    return nullptr;
}

FrameWatch &watch(QWidget *form)
{
    if (FrameWatch *existing = watchOf(form))
        return *existing;
    return *new FrameWatch(form); // owned by the window
}

// The outer rectangle of a window in its normal state as far as it is known: a size still
// waiting for the frame counts as given.
std::optional<QRect> normalOuterOf(const QWidget &form)
{
    const bool normal = stateOf(form) == 0;
    if (FrameWatch *existing = watchOf(&form))
        return existing->tracker().normalOuter(normal, form.frameGeometry(), form.normalGeometry());
    return normal ? std::optional<QRect>(form.frameGeometry()) : std::nullopt;
}

void applyOuter(QWidget *form, const QRect &outer)
{
    const auto frame = knownFrame(*form);
    form->resize(outer.marginsRemoved(frame ? *frame : likelyFrame(*form)).size());
    form->move(outer.topLeft());
    watch(form).tracker().want(frame ? std::nullopt : std::optional<QRect>(outer));
}

} // namespace

void TIniHandler::saveForm(QWidget *form)
{
    saveForm(form, QString::fromLatin1(form->metaObject()->className()));
}

void TIniHandler::saveForm(QWidget *form, const QString &className)
{
    const int state = stateOf(*form);
    if (const auto outer = normalOuterOf(*form))
        writeNormalGeometry(className, {outer->x(), outer->y(), outer->width(), outer->height(), state});
    else
        writeGeometry(className, {-1, -1, -1, -1, state});
}

void TIniHandler::loadForm(QWidget *form)
{
    const TFormGeometry g = readGeometry(QString::fromLatin1(form->metaObject()->className()));
    watch(form); // from the start, to learn the normal frame
    if (g.left != -1 || g.top != -1 || g.width != -1 || g.height != -1) {
        const QRect outer = normalOuterOf(*form).value_or(form->frameGeometry());
        // What the file holds may lie off every screen or exceed them all.
        const QRect target = form_bounds::placed(g.left != -1 ? g.left : outer.left(), g.top != -1 ? g.top : outer.top(),
                                                 g.width != -1 ? g.width : outer.width(),
                                                 g.height != -1 ? g.height : outer.height(), outer.size(),
                                                 screenRects(), homeScreen(form));
        applyOuter(form, target);
    }
    if (g.state == 1)
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
    else if (g.state == 2)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    else if (g.state == 0)
        form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}
