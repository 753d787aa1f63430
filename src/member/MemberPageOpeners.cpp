/*
 * Holds the one set of page openers the whole process shares, created empty on first use, with its
 * three slots listed as seams.
 */
#include "member/MemberPageOpeners.h"

#include "core/Seams.h"

namespace member {

MemberPageOpeners& memberPageOpeners()
{
    static MemberPageOpeners openers;
    return openers;
}
TILL_SEAM("member::memberPageOpeners().addVip", memberPageOpeners().addVip);
TILL_SEAM("member::memberPageOpeners().renewVip", memberPageOpeners().renewVip);
TILL_SEAM("member::memberPageOpeners().vipDetail", memberPageOpeners().vipDetail);

} // namespace member
