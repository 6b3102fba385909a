/*
 * Puts a group of commands behind the interface of a single one; adding and removing answer with a
 * bool, as either may change nothing.
 */
#pragma once

#include <cstddef>

#include "src/toolkit/command/Command.h"

namespace frettle {

// A command made of other commands.
class MacroCommand : public virtual Command {
public:
    virtual bool addCommand(CommandPtr command) = 0;
    virtual bool removeCommand(const CommandPtr& command) = 0;
    virtual bool hasCommand(const CommandPtr& command) const = 0;
    virtual void removeAll() = 0;
    virtual std::size_t length() const = 0;
};

}  // namespace frettle
