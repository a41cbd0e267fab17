// The month-name tables of the date texts.
#include "lib/dosrt.h"

// Two parallel tables of month names, short capitals and full words, both indexed from zero, so
// month 1 is entry 0.
const char* const MON[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

const char* const months[12] = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
