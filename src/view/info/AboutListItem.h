#pragma once

#include "src/view/info/InfoListItem.h"

namespace frettle {

// The About screen's one text block.
class AboutListItem : public InfoListItem {
public:
    static inline const std::string ASSET = "AboutContent";

protected:
    AboutListItem() : InfoListItem(ASSET) {}
};

}  // namespace frettle
