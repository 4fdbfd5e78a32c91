// Windows come back where the user left them, under keys named after their own class.
#include "services/settings/IniHandler.h"
#include "services/dialogs/saveForm.h"
#include "temp_data_folders.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

// A subclass, so that the geometry is stored under the derived class name GaugeWindow and not
// under TSaveForm.
class GaugeWindow : public TSaveForm
{
    Q_OBJECT
};

namespace {

class SaveForm : public TempDataFolders
{
protected:
    // Releases the TIniHandler instance before the folders go, so the next test starts from new
    // settings.
    void TearDown() override
    {
        TIniHandler::release();
        TempDataFolders::TearDown();
    }
    // The geometry stored under GaugeWindow's class name.
    static TFormGeometry stored() { return TIniHandler::getInstance()->readGeometry(QStringLiteral("GaugeWindow")); }
};

TEST_F(SaveForm, GeometryIsStoredWhenTheUserLeavesTheWindow)
{
    const struct {
        const char *how;
        std::function<void(std::unique_ptr<GaugeWindow> &)> leave;
        // The window state expected in the store. It defaults to 0, and the maximised case expects
        // 2.
        int state = 0;
    } cases[] = {
        {"close", [](std::unique_ptr<GaugeWindow> &w) { w->close(); }},
        {"hide", [](std::unique_ptr<GaugeWindow> &w) { w->hide(); }},
        {"released while shown", [](std::unique_ptr<GaugeWindow> &w) { w.reset(); }},
        // The geometry it comes back to when put back to normal, not the maximised one.
        {"close maximised",
         [](std::unique_ptr<GaugeWindow> &w) {
             w->showMaximized();
             // Lets the maximise take effect before the window closes.
             QCoreApplication::processEvents();
             w->close();
         },
         2},
    };
    int shift = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Every case moves and widens the window by 10 more, so a value stored by an earlier case
        // cannot match.
        shift += 10;
        auto window = std::make_unique<GaugeWindow>();
        window->show();
        window->setGeometry(100 + shift, 90 + shift, 420 + shift, 300);
        // The frame geometry includes the window decoration. The stored rectangle must equal this
        // outer rectangle.
        const QRect outer = window->frameGeometry();
        c.leave(window);
        const TFormGeometry g = stored();
        EXPECT_EQ(QRect(g.left, g.top, g.width, g.height), outer);
        EXPECT_EQ(g.state, c.state);
    }
    // The base class must not take the place of the window's own class.
    EXPECT_EQ(TIniHandler::getInstance()->readGeometry(QStringLiteral("TSaveForm")).width, -1);
}

TEST_F(SaveForm, StoredGeometryIsRestoredWhenShownAgain)
{
    {
        GaugeWindow first;
        first.show();
        first.setGeometry(210, 160, 500, 320);
        first.close();
    }
    const TFormGeometry g = stored();
    GaugeWindow second;
    // A size set before show, which the stored geometry must override.
    second.resize(200, 100);
    second.show();
    EXPECT_EQ(second.frameGeometry(), QRect(g.left, g.top, g.width, g.height));
    EXPECT_EQ(second.frameGeometry().size(), QSize(g.width, g.height));
    // The stored width is the outer width: the 500 given plus the frame's extra width.
    EXPECT_EQ(g.width, 500 + (second.frameGeometry().width() - second.width()));
}

TEST_F(SaveForm, AWindowNeverShownStoresNothing)
{
    {
        GaugeWindow window;
        window.setGeometry(10, 10, 300, 200);
        // Hidden without ever being shown.
        window.hide();
    }
    const TFormGeometry g = stored();
    // −1 means no value is stored.
    EXPECT_EQ(g.left, -1);
    EXPECT_EQ(g.width, -1);
}

TEST_F(SaveForm, WithoutStoredGeometryTheWindowKeepsItsOwnSize)
{
    GaugeWindow window;
    window.resize(640, 360);
    // With nothing stored, show leaves the size set by resize unchanged.
    window.show();
    EXPECT_EQ(window.size(), QSize(640, 360));
}

} // namespace

#include "saveForm_test.moc"
