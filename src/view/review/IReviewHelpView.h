#pragma once

namespace frettle {

// What the review's help state asks of the help overlay the screen made (createHelpView): open
// over the review, and close again. Once closed, the overlay calls the screen's closeHelpView.
class IReviewHelpView {
public:
    virtual ~IReviewHelpView() = default;
    virtual void animateIn() = 0;
    virtual void close() = 0;
};

}  // namespace frettle
