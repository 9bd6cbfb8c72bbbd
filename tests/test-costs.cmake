# The longest tests and about how many seconds each takes on two cores (a run's
# Testing/Temporary/CTestCostData.txt, third column). Only the order matters: CTest starts the
# costliest first, so on a fresh clone the long ones run beside the short ones instead of after
# them. Times of earlier runs, where there are any, take the place of these. A name that no longer
# names a test is passed over. The figures: every test of 19 s or more in a fresh run on two busy
# cores (the roads and the longest fuzz target carry their own cost, set where they are defined).
set(orvio_test_costs
  "Idioms/ScreenPreviewsTestByIdiom.EveryPreviewDraws/Tablet  # GetParam() = true" 159
  "Idioms/ScreenPreviewsTestByIdiom.EveryPreviewDraws/Phone  # GetParam() = false" 145
  "KRPreviewHolderSpooledDocumentEngineTest.AnOfficeDocumentIsRenderedByTheOfficeSuite" 49
  "KRHTMLDocumentProcessorTest.RendersAWordDocumentThroughTheConverter" 48
  "KRWebExtractingDocumentProcessorTest.CapturedSiteRendersOfflineAndFeedsTheArchiveWriters" 46
  "KRWorkbookPageConverterEngine.TheChosenSheetAloneReachesThePreviewSpool" 46
  "OrvioCommandLineToolsTest.PrintCommandTable" 39
  "OfficeDocumentConverterTest.ConvertsAWordProcessingDocumentKeepingItsPages" 36
  "ApplicationPrintRoadTest.VeryLargePicturePrints" 27
  "ApplicationPrintRoadTest.CancelFromTheProgressScreenStopsTheData" 27
  "SavedPageArchivesTest.MAFFArchiveLayoutMetadataAndNumbers" 23
  "PScriptTest.GhostscriptDrawsTheInputRowsAtTheModesResolution" 23
  "OrvioPrintCommandTest.PageRangesCopiesColourAndTwoSidedBlankBacks" 23
  "ApplicationPrintRoadTest.DroppedConnectionEndsInAReadableError" 22
  "ApplicationPrintRoadTest.BusyLaserPrinterWarnsAndPrintsWhenFree" 21
  "VIPFamilyProxiesTest.EachFamilyPrintsATestPageThroughTrakcat" 21
  "OrvioPrintNetworkPrinterTest.ThePaperChosenIsComparedWithTheTrayThatHoldsPaper" 20
  "ScreenPreviewsTest.DrawsInTurnAsAlone" 19
)
while(orvio_test_costs)
  list(POP_FRONT orvio_test_costs name cost)
  set_tests_properties("${name}" PROPERTIES COST ${cost})
endwhile()
