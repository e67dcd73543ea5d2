// Every number and property of one lattice, each "no" with a witness that
// is checked against the definition before it is handed out.
#include <algorithm>

#include "lattice/properties/properties.h"
#include "platform/abend.h"

namespace lat {

Description describe(const AnyLattice& l, const DescribeLimits& limits, const std::vector<std::string>& only) {
    Description d;
    d.numbers = numbers(l, limits);
    const std::vector<std::string>& names = only.empty() ? propertynames() : only;
    for (const std::string& name : names) {
        PropertyAnswer a = decide(l, name, limits);
        if (a.state == PropertyAnswer::State::no && a.witness && !checkwitness(l, name, *a.witness))
            throw platform::AbnormalEnd(4, "the witness that " + (l.name.empty() ? std::string("the lattice") : l.name) +
                                               " is not " + name + " does not hold; please report this");
        d.properties.push_back(std::move(a));
    }
    return d;
}

}  // namespace lat
