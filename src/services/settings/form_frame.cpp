#include "services/settings/form_frame.h"

namespace form_frame {

std::optional<Placement> Tracker::seen(const Sighting &sighting)
{
    switch (sighting.event) {
    case Event::Shown:
        fSettling = true;
        break;
    case Event::StateChanged:
        fSettling = true;
        fStale = true;
        fPut.reset(); // from here on the user's doing
        break;
    case Event::Placed:
    case Event::Waited:
        fStale = false;
        break;
    case Event::Other:
        break;
    }
    std::optional<Placement> result;
    std::optional<QMargins> frame = sighting.frame;
    if (!frame && sighting.event == Event::Waited && fWanted)
        frame = QMargins(); // a window system that never tells a frame puts none
    if (sighting.normal && !fStale && frame) {
        fNormalFrame = frame;
        if (fWanted) {
            fPut = Put{*fWanted, *frame};
            fWanted.reset();
            result = placement(*fPut);
        } else if (fPut && fPut->frame != *frame) {
            fPut->frame = *frame; // told late: the window goes where it was wanted after all
            result = placement(*fPut);
        }
    }
    if (sighting.event == Event::Waited) {
        fSettling = false;
        fPut.reset();
    }
    return result;
}

std::optional<QRect> Tracker::normalOuter(bool normal, const QRect &outer, const QRect &normalClient) const
{
    if (fWanted)
        return fWanted;
    if (normal)
        return outer;
    if (fNormalFrame)
        return normalClient.marginsAdded(*fNormalFrame);
    return std::nullopt;
}

} // namespace form_frame
