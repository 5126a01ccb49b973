#!/bin/sh
# stand_in_test.sh BEHAVIOUR MARK: a test of the stand-in project. MARK is
# a file that exists once the test has run.
#   pass, fail     every run;
#   flaky          fails its first run, passes the next;
#   report         its first run prints an AddressSanitizer report and
#                  fails, the next passes;
#   tsan-segv      its first run prints the report ThreadSanitizer gives for
#                  a SEGV and fails, the next passes;
#   kill-ctest     its first run kills ctest (SIGKILL, as the out-of-memory
#                  killer would) three seconds after it started, when the
#                  other tests of its part have long ended; the next runs fail;
#   hang           never ends by itself;
#   flaky-hang     fails its first run, never ends the next;
#   gone           fails its first run and removes itself, so that ctest
#                  cannot start it again.
behaviour=$1 mark=$2
first=1
[ -e "$mark" ] && first=0
touch "$mark"
case $behaviour in
  pass) exit 0 ;;
  fail) echo "stand_in_test.sh:1: Failure"; exit 1 ;;
  flaky) [ "$first" = 0 ] && exit 0; echo "stand_in_test.sh:1: Failure"; exit 1 ;;
  report)
    [ "$first" = 0 ] && exit 0
    echo "==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010"
    echo "    #0 0x55d5 in stand_in stand_in.cpp:7"
    exit 1
    ;;
  tsan-segv)
    [ "$first" = 0 ] && exit 0
    echo "ThreadSanitizer:DEADLYSIGNAL"
    echo "==79==ERROR: ThreadSanitizer: SEGV on unknown address 0x000000000000 (pc 0x55d5 bp 0x0 sp 0x7ffc T79)"
    echo "    #0 0x55d5 in stand_in stand_in.cpp:7"
    exit 66
    ;;
  kill-ctest)
    if [ "$first" = 1 ]; then
      sleep 3
      kill -KILL "$PPID"
    fi
    echo "stand_in_test.sh:1: Failure"
    exit 1
    ;;
  hang) exec sleep 1000 ;;
  flaky-hang) [ "$first" = 0 ] && exec sleep 1000; echo "stand_in_test.sh:1: Failure"; exit 1 ;;
  gone) rm -f "$0"; echo "stand_in_test.sh:1: Failure"; exit 1 ;;
esac
echo "unknown behaviour $behaviour"
exit 2
