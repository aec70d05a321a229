/*
 * Reports an empty list: no names, needed size zero, the caller's buffer left untouched.
 */
#include "io/enum/KTHostIPEnumerator.h"

#include "io/enum/NameList.h"

namespace zorvane {

int32_t KTHostIPEnumerator::Enumerate(char* nameList, int32_t listSize, int32_t* neededSize) {
  return NameListWriter(nameList, listSize).Finish(neededSize);
}

}  // namespace zorvane
