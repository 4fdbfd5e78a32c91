// What a window's events tell of its frame, for storing and restoring its outer rectangle.
// A window system may put its frame around a window only once the window is on the screen, and
// the frame of a maximised window often differs from the normal one (openbox drops the side
// borders). At a change of state a window still reports the frame of the state before; the new
// one comes with the move or resize that follows, or, when the window system tells it late, only
// some events after that. Widget-free; one object per window, used on that window's thread.
#pragma once

#include <QMargins>
#include <QRect>
#include <optional>

namespace form_frame {

enum class Event {
    Shown,
    StateChanged, // to or from maximised or minimised
    Placed,       // moved or resized
    Other,        // any other event of the window, of interest while settling()
    Waited,       // the window system had time enough to tell its frame
};

// A window at one of its events.
struct Sighting {
    Event event;
    bool normal;                   // neither maximised nor minimised
    std::optional<QMargins> frame; // none while the window system has not told it
};

// Where a window goes: moved to the outer top left, its client area resized.
struct Placement {
    QPoint outerTopLeft;
    QSize clientSize;
};

class Tracker
{
public:
    // The outer rectangle to put the window to once its frame is known; none: nothing waits.
    void want(const std::optional<QRect> &outer) { fWanted = outer; }
    const std::optional<QRect> &wanted() const { return fWanted; }
    // From a showing or a change of state until Waited the frame may still change.
    bool settling() const { return fSettling; }

    // Where to put the window now, if anywhere: to its wanted outer rectangle once its frame is
    // known, and there again when the frame told changes while settling. At Waited a frame still
    // not told is taken as none.
    std::optional<Placement> seen(const Sighting &sighting);

    // The outer rectangle the window has in its normal state: `outer` while it is `normal`;
    // while it is maximised or minimised its normal client rectangle `normalClient` in the
    // normal frame, none when that frame was never seen. A size still waiting for its frame
    // counts as given.
    std::optional<QRect> normalOuter(bool normal, const QRect &outer, const QRect &normalClient) const;

private:
    struct Put {
        QRect outer;
        QMargins frame;
    };
    static Placement placement(const Put &put)
    {
        return {put.outer.topLeft(), put.outer.marginsRemoved(put.frame).size()};
    }

    std::optional<QRect> fWanted;
    std::optional<Put> fPut; // while settling, where the window was put and with which frame
    std::optional<QMargins> fNormalFrame;
    bool fStale = false; // the state changed, the window is not placed anew yet
    bool fSettling = false;
};

} // namespace form_frame
