#pragma once

#include "src/view/info/InfoListItem.h"

namespace frettle {

// The Credits screen's one text block.
class CreditsListItem : public InfoListItem {
public:
    static inline const std::string ASSET = "CreditsContentAsset";

protected:
    CreditsListItem() : InfoListItem(ASSET) {}
};

}  // namespace frettle
