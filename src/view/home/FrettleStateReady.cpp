/*
 * Sets five inner badge parts to alpha 0; the next state brings back those it shows.
 */
#include "src/view/home/FrettleStateReady.h"

namespace frettle {

void FrettleStateReady::onEnter(IFrettleState*) {
    for (const char* path :
         {"circle.fill", "lockIcon.shape", "greyCircle.fill", "title.label", "clockIcon"})
        part(path)->setAlpha(0);
}

}  // namespace frettle
