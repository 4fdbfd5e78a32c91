/*
 * Builds and runs a modal message box whose outer window size, frame included, matches the
 * requested width and height. Each createDialog overload makes a dialog on the stack and runs
 * exec. The constructor sets the font and calls buildDialog, which places the icon, the
 * word-wrapped message and the row of buttons, and records their gaps to the bottom and right
 * edges. showEvent refits the size to the now-known frame and centres the window, and resizeEvent
 * moves the buttons and label to keep those gaps. One static guarded pointer, shared by every
 * dialog, holds the window to centre over.
 */
#include "services/dialogs/msgDialogForm.h"

#include "services/settings/window_text.h"
#include "services/dialogs/icon_strip.h"
#include "services/utils/resource_dir.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

// A function-local static, created on first use. QPointer resets itself to null when the window is
// destroyed, so centre never reaches a deleted window.
QPointer<QWidget> &mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QString translated(const msg_dialog::TextEntry &entry)
{
    return window_text::tr_(entry.key, entry.defaultText);
}

// Tahoma where it is installed, the system's sans-serif otherwise.
QFont dialogFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

// These are minimum sizes: buttons grow to their size hint when a translated caption needs more
// room.
constexpr int StandardButtonWidth = 75;
constexpr int StandardButtonHeight = 25;
constexpr int MessageButtonGap = 12;

} // namespace

int TmsgDialog::createDialog(const QString &msg, TMsgDialogType DlgType, const QList<TButtonTypes> &Buttons)
{
    return createDialog(msg, DlgType, Buttons, msg_dialog::DefaultWidth, msg_dialog::DefaultHeight);
}

int TmsgDialog::createDialog(const QString &msg, TMsgDialogType DlgType, const QList<TButtonTypes> &Buttons,
                             int width, int height)
{
    // exec blocks in a nested event loop until done() is called, and returns the code passed to
    // it.
    TmsgDialog dialog(msg, DlgType, Buttons, width, height, defaultIconStripFile());
    return dialog.exec();
}

int TmsgDialog::createDialog(const QString &msg, TMsgDialogType DlgType, const QList<TButtonTypes> &Buttons,
                             TButtonTypes defaultButton)
{
    TmsgDialog dialog(msg, DlgType, Buttons, msg_dialog::DefaultWidth, msg_dialog::DefaultHeight, defaultIconStripFile());
    // This runs after construction, so it overrides the focus that buildDialog gave the first
    // button.
    dialog.setDefaultButton(defaultButton);
    return dialog.exec();
}

void TmsgDialog::setDefaultButton(TButtonTypes button)
{
    // fButtonTypes and fButtons are parallel lists, assigned together in buildDialog. indexOf
    // finds the first match, so when a type appears twice, only its first button becomes the
    // default.
    const int index = int(fButtonTypes.indexOf(button));
    if (index < 0)
        return;
    for (QPushButton *b : std::as_const(fButtons))
        b->setDefault(false);
    fButtons[index]->setDefault(true);
    fButtons[index]->setFocus();
}

QPushButton *TmsgDialog::defaultButton() const
{
    // Returns null when no button carries the default flag.
    for (QPushButton *b : fButtons)
        if (b->isDefault())
            return b;
    return nullptr;
}

void TmsgDialog::setMainWindow(QWidget *window) { mainWindow() = window; }

QString TmsgDialog::defaultIconStripFile()
{
    return QDir(resource_dir::of_program()).filePath(QStringLiteral("images/msg_dlg_icons.bmp"));
}

TmsgDialog::TmsgDialog(const QString &msg, TMsgDialogType DlgType, const QList<TButtonTypes> &Buttons, int width,
                       int height, const QString &iconStripFile)
    : QDialog(nullptr,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fOuter(width, height)
{
    setObjectName(QStringLiteral("msgDialog"));
    setFont(dialogFont());
    buildDialog(msg, DlgType, Buttons, iconStripFile);
}

void TmsgDialog::buildDialog(const QString &msg, TMsgDialogType DlgType, const QList<TButtonTypes> &Buttons,
                             const QString &iconStripFile)
{
    // The native window tells how much frame lies around the client area, where it knows.
    winId();
    // The frame may still read as zero here, so showEvent repeats the fit.
    fitOuterSize();

    image_img = new QLabel(this);
    image_img->setObjectName(QStringLiteral("image_img"));
    image_img->setGeometry(17, 23, msg_dialog::IconSize, msg_dialog::IconSize);
    // A null image from a missing file, or a type with no matching square, leaves the label
    // without a pixmap.
    const QList<QImage> icons = cutIconStrip(QImage(iconStripFile), msg_dialog::IconSize);
    if (int(DlgType) >= 0 && int(DlgType) < icons.size())
        image_img->setPixmap(QPixmap::fromImage(icons.at(int(DlgType))));

    msg_label = new QLabel(this);
    msg_label->setObjectName(QStringLiteral("msg_label"));
    // Plain text, so markup characters in the message show literally.
    msg_label->setTextFormat(Qt::PlainText);
    msg_label->setWordWrap(true);
    msg_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    msg_label->setText(msg);
    // 60 px on the left for the icon column plus 20 px on the right. The default 380 px outer
    // width gives a 300 px label.
    const int labelWidth = fOuter.width() - 80;
    // At least 16 px, so an empty message still takes one line.
    const int labelHeight = qMax(msg_label->heightForWidth(labelWidth), 16);
    msg_label->setGeometry(60, 23, labelWidth, labelHeight);
    // A long message makes the dialog taller instead of running under the buttons.
    const int belowButtonsTop = fOuter.height() - msg_dialog::buttonTop(fOuter.height());
    // bottom() is the last pixel row, hence the +1. For example, a label ending at row 122 with 40
    // px below the button top needs 123 + 12 + 40 = 175, so a 150 px dialog grows to 175.
    const int needed = msg_label->geometry().bottom() + 1 + MessageButtonGap + belowButtonsTop;
    if (needed > fOuter.height()) {
        fOuter.setHeight(needed);
        fitOuterSize();
    }
    // Measured against the client width after fitting; resizeEvent keeps this gap.
    fLabelRightGap = this->width() - msg_label->geometry().right() - 1;

    QList<QPushButton *> created;
    int buttonWidth = StandardButtonWidth;
    int buttonHeight = StandardButtonHeight;
    for (TButtonTypes type : Buttons) {
        auto *button = new QPushButton(translated(msg_dialog::buttonText(type)), this);
        button->setObjectName(QString::fromLatin1(msg_dialog::buttonText(type).key) + QStringLiteral("_btn"));
        const int code = msg_dialog::resultCode(type);
        // The code is captured by value, and done() ends exec with it.
        connect(button, &QPushButton::clicked, this, [this, code] { done(code); });
        buttonWidth = qMax(buttonWidth, button->sizeHint().width());
        buttonHeight = qMax(buttonHeight, button->sizeHint().height());
        created.append(button);
    }
    // One width for all keeps the row even and the placement rule exact.
    const int top = msg_dialog::buttonTop(fOuter.height());
    for (int i = 0; i < created.size(); ++i)
        created[i]->setGeometry(msg_dialog::buttonLeft(fOuter.width(), buttonWidth, i), top, buttonWidth, buttonHeight);
    // Distance from the button row to the client bottom, kept by resizeEvent when the frame
    // changes the client height.
    fButtonBottomGap = this->height() - top;
    fButtons = created;
    fButtonTypes = Buttons;
    if (!fButtons.isEmpty())
        fButtons.first()->setFocus();

    setWindowTitle(translated(msg_dialog::titleText(DlgType)));
}

void TmsgDialog::fitOuterSize()
{
    // The frame is the title bar and borders. Setting the client size to fOuter minus the frame
    // makes the whole window fOuter; for example, a 16 x 39 frame gives a 364 x 111 client area
    // for 380 x 150.
    const QSize frame = frameGeometry().size() - geometry().size();
    setFixedSize(fOuter - frame);
}

void TmsgDialog::centre()
{
    // A visible owner gives its frame, a hidden owner gives its screen's available area, and no
    // owner gives the primary screen. With no screen at all, the position is left unchanged.
    const QWidget *owner = mainWindow();
    QRect target;
    if (owner && owner->isVisible()) {
        target = owner->frameGeometry();
    } else {
        const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        target = screen->availableGeometry();
    }
    const QSize outer = frameGeometry().size();
    move(target.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

// Escape and the close box both end here, so they return msg_dialog::CloseResult instead of
// QDialog::Rejected.
void TmsgDialog::reject() { done(msg_dialog::CloseResult); }

void TmsgDialog::showEvent(QShowEvent *event)
{
    // The frame may be known only now; the outer size is what was asked for.
    fitOuterSize();
    // Centred after the fit, so the final outer size is used.
    centre();
    QDialog::showEvent(event);
}

void TmsgDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The fits in buildDialog resize the window before the label and buttons exist.
    if (!msg_label)
        return;
    for (QPushButton *button : std::as_const(fButtons))
        button->move(button->x(), height() - fButtonBottomGap);
    msg_label->resize(width() - msg_label->x() - fLabelRightGap, msg_label->height());
}
