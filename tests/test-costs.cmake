# The longest tests and about how many seconds each takes on two cores (a run's
# Testing/Temporary/CTestCostData.txt, third column). Only the order matters: CTest starts the
# costliest first, so on a fresh clone the long ones run beside the short ones instead of after
# them. Times of earlier runs, where there are any, take the place of these. A name that no longer
# names a test is passed over.
set(orvio_test_costs
  "Idioms/ScreenPreviewsTestByIdiom.EveryPreviewDraws/Phone  # GetParam() = false" 99
  "Idioms/ScreenPreviewsTestByIdiom.EveryPreviewDraws/Tablet  # GetParam() = true" 91
  "ScreenPreviewsTest.DrawsInTurnAsAlone" 16
)
while(orvio_test_costs)
  list(POP_FRONT orvio_test_costs name cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endwhile()
