#pragma once

#include "src/model/Worry.h"

namespace frettle {

// What the review screen knows of the add-action screen: that it is one (its closing ends the
// review's add-action state) and which worry it adds to.
class IAddActionView {
public:
    virtual ~IAddActionView() = default;
    virtual WorryPtr worry() const = 0;
};

}  // namespace frettle
