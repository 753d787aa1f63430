#include "member/MemberPageOpeners.h"

namespace member {

MemberPageOpeners& memberPageOpeners()
{
    static MemberPageOpeners openers;
    return openers;
}

} // namespace member
