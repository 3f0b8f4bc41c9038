// The main of every test binary. Each test starts with the harness's process-wide
// counters at zero (allocations ever made per site, the operation trace). Run whole, a
// binary leaves out the tests that need a fresh process because what they check happens
// once per process (settings read once, call counters that number dumps, once-only
// warnings, symbols made at load); ctest runs every test in its own process, and
// scripts/run-test-binaries.sh runs those apart beside the whole binaries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/fitcc/fitcc_trace.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_part_device.h"

namespace {

// gtest patterns of the tests that need a fresh process.
const char* const s_fresh_process_tests[] = {
    "Cases/FtkModuleClocksDedicatedInputs.ConnectionsAndPadFlagWarnings/ConnectAllFeedbackInputs",
    "Cases/FtkModuleClocksDedicatedInputs.ConnectionsAndPadFlagWarnings/FeedbackFlagOnAPinThatReachesNoPll",
    "Cases/FtkModuleIoVprMoves.TraitOptionAndSetting/NoTraitNoOption",
    "Cases/FtkModuleIoVprMoves.TraitOptionAndSetting/NoTraitOptionOn",
    "Cases/FtkModuleIoVprMoves.TraitOptionAndSetting/TraitOptionOff",
    "Cases/FtkModuleIoVprMoves.TraitOptionAndSetting/TraitOptionOnLocked",
    "Cases/FtkModuleIoVprMoves.TraitOptionAndSetting/TraitRemovedOptionOn",
    "Cases/FtkModuleIoVprMoves.TraitOptionAndSetting/TraitWithoutOption",
    "Cases/FtkModuleMergePlaced.PlacerPutsTwoCellsTogetherAndTheModuleMergesThem/0",
    "Cases/FtkModuleMergePlaced.PlacerPutsTwoCellsTogetherAndTheModuleMergesThem/1",
    "Cases/FtkPeripheryPlacementRapidRecompile.PreviousLocationsFirst/0",
    "Cases/FtkPeripheryPlacementRapidRecompile.PreviousLocationsFirst/1",
    "Cases/FtkPostOperations.RunTheStepsTheirConditionsAllow/Mirtel",
    "Cases/FtkPostOperations.RunTheStepsTheirConditionsAllow/SwitchedOff",
    "Cases/FtkPostOperations.RunTheStepsTheirConditionsAllow/Torvik",
    "Cases/FtkPostOperations.RunTheStepsTheirConditionsAllow/WithoutTimingDrivenCompilation",
    "Families/FtkModuleFamily.ConstructorCachesTheHostDatabases/family15",
    "Families/FtkModuleFamily.ConstructorCachesTheHostDatabases/family44",
    "Families/FtkModuleIoWholeCompile.EveryCompileCreatesTheModule/Mirtel",
    "Families/FtkModuleMintLegalityWholeFit.WithoutAutodisableBothStagesRunAndPostNothing/Dralen",
    "Families/FtkModuleMintLegalityWholeFit.WithoutAutodisableBothStagesRunAndPostNothing/Mirtel",
    "Families/FtkModuleMintLegalityWholeFit.WithoutAutodisableBothStagesRunAndPostNothing/Torvik",
    "Families/FtkModuleMintStagesWholeFit.WithoutAutodisableTheStagesRunInEveryPeripheryOperation/Dralen",
    "Families/FtkModuleMintStagesWholeFit.WithoutAutodisableTheStagesRunInEveryPeripheryOperation/Mirtel",
    "Families/FtkModuleMintStagesWholeFit.WithoutAutodisableTheStagesRunInEveryPeripheryOperation/Torvik",
    "Families/FtkModuleMintWholeFit.BuildsTheDeviceModelAfterTheClockModule/Dralen",
    "Families/FtkModuleMintWholeFit.BuildsTheDeviceModelAfterTheClockModule/Mirtel",
    "Families/FtkModuleMintWholeFit.BuildsTheDeviceModelAfterTheClockModule/Torvik",
    "Families/FtkPrefitFamily.RunsTheFamilysTransceiverAndPllSteps/2",
    "FppSymbolTable.CreateInternsEachTextOnceWithIdsInCreationOrder",
    "FtkChangeIoStdUtil.GroupOfAStandardTheDeviceLacks",
    "FtkChangeIoStdUtil.WarningsAloneAreNoErrors",
    "FtkChangeIoStdUtil.WarningsGroupPerStandardAfterTheErrors",
    "FtkClocksPostplace.ACellOutsideItsRegionIsLockedWhereItIs",
    "FtkClocksPostplace.IncompatibleLocksAreAddedWithTheSkipKeyOff",
    "FtkClocksPostplace.MergeDumpsAreNumberedAcrossPassesInTheDumpFolder",
    "FtkClocksPostplace.TheItermSkipKeyLeavesFanoutsAlone",
    "FtkClocksPostprocCounters.MirtelCountersReadOnlyTheFirstVcoInput",
    "FtkClocksPostprocCounters.SkipSettingLeavesCountersAlone",
    "FtkClocksPostprocOutputs.SkipSettingChangesNothing",
    "FtkClocksUtilDest.LcPllPldClockWithTheSwitchOn",
    "FtkClocksUtilDest.NoLogicBlockCountWithTheLabRestrictionOverridden",
    "FtkClocksUtilDest.TheOverrideKeyDecidesItsPair",
    "FtkComplementPins.WithoutCopyingThePairIsStillDefined",
    "FtkExecute.AnInternalErrorInAPeripheryOperationLeavesNothingBehind",
    "FtkHssiLegalityCheckerDump.AFailingTestWritesTheAssignmentForTheSerialPin",
    "FtkIniHackCases.OverridesOnlyTheKeysTheUserLeftUnset/Dralen",
    "FtkIniHackCases.OverridesOnlyTheKeysTheUserLeftUnset/DralenIgnoresTheMirtelKey",
    "FtkIniHackCases.OverridesOnlyTheKeysTheUserLeftUnset/MirtelKeepsTheUsersKeys",
    "FtkIniHackCases.OverridesOnlyTheKeysTheUserLeftUnset/MirtelWithDefaultMasterKeys",
    "FtkIniHackCases.OverridesOnlyTheKeysTheUserLeftUnset/MirtelWithItsOwnOverrides",
    "FtkIniHacks.AMirtelCompileLogsExactlyTheDralenOverrides",
    "FtkIniHacks.ATorvikCompileChangesNoSetting",
    "FtkInitPeripheryPlacementUtility.RunsTheIoStepsInOrderUntilOneFails/OctBeforeIoLegality",
    "FtkInitPeripheryPlacementUtility.RunsTheIoStepsInOrderUntilOneFails/WithoutOctPlacer",
    "FtkInitPeripheryPlacementUtility.RunsTheIoStepsInOrderUntilOneFails/WithoutPrefitOps",
    "FtkIoBankUtil.DetailsFileOnlyOnTheFirstInitialisation",
    "FtkModuleClocks.AClockTypeWithAnotherValueIsAnInternalError",
    "FtkModuleClocks.PedanticCriticalWarningWritesItsLineFirst",
    "FtkModuleClocks.TheIoModulesSymbolsMustExistInOrder",
    "FtkModuleClocksAtoms.GlobalSignalAssignmentsBecomeClockBufferTypes",
    "FtkModuleClocksAtoms.RecommendedCoreClockTypes",
    "FtkModuleClocksBudgets.TheSettingCapsPromotionAtGlobalAndRegionalDrivers",
    "FtkModuleClocksClkPins.ConnectivityFileOncePerProcess",
    "FtkModuleClocksClkena.TheSettingKeepsTheBufferOnTheGivenSource",
    "FtkModuleClocksClkena.WithoutTheDeviceLimitTheRegisterPassChangesNothing",
    "FtkModuleClocksDebug.DeviceDumpsNumberedByTheDumpsWritten",
    "FtkModuleClocksDebug.FitWithTheDumpSwitchWritesPostDumpZero",
    "FtkModuleClocksDebug.PllConnectivityDestinationWithoutLocation",
    "FtkModuleClocksDebug.PllConnectivityTableOncePerProcess",
    "FtkModuleClocksDesignStage.DumpOfAFailedRun",
    "FtkModuleClocksDevice.EmptySpineBoxIsAnInternalErrorWithOneDump",
    "FtkModuleClocksDevice.EmptySpineBoxesOfAPrototypeAreDebugTextWithOneDump",
    "FtkModuleClocksDevice.MergingOffAddsNoMergeRoutingOrResources",
    "FtkModuleClocksMsgs.TextsAndIdentifiers",
    "FtkModuleClocksPlacerCalls.TheAllowKeyLetsPlacedDriversFeedSmallerRegions",
    "FtkModuleClocksPlacerCalls.TheSwitchesLeaveAutomaticAndDualRegionalDriversAlone",
    "FtkModuleClocksRefclkDividers.TheLcPllPldClockSwitchLeavesClockNetworkInputsOnThePin",
    "FtkModuleClocksRequirements.PromotedBuffersAsGlobalsWithTheSetting",
    "FtkModuleClocksSideclocks.DisableSettingLeavesNone",
    "FtkModuleClocksSpecialNodes.NoFakeClockDriverGroupBySetting",
    "FtkModuleClocksSpecialNodes.PllFeedbackSwitchedOff",
    "FtkModuleClocksWalks.DirectWalkWarningsArePedantic",
    "FtkModuleClocksWalks.ZeroCounterAndDividerBudgets",
    "FtkModuleHssiCpBondingFresh.WithSortingSwitchedOffTheOrderStays",
    "FtkModuleHssiDeviceHelpersFresh.LcPllBaseCostFromTheSetting",
    "FtkModuleHssiDrCpBondingFixupsFresh.WithTheSettingOffThePostStageLeavesTheGroupAlone",
    "FtkModuleHssiDrFresh.AtMostThreeBannersPerProcess",
    "FtkModuleHssiDrFresh.AutodisableWithoutTransceiverAtomsNeedsNoModule",
    "FtkModuleHssiDrFresh.SettingsReadOnceIgnoreLaterChanges",
    "FtkModuleHssiDrDesignModelFresh.RxRerouteSettingCopiesThePairedReceiver",
    "FtkModuleHssiDrDesignModelFresh.TxRerouteSettingCopiesEveryServedChannel",
    "FtkModuleHssiMergeFresh.TwoMergesWriteDumpsOneToFour",
    "FtkModuleHssiDrMergeFresh.TwoMergesWriteDumpsOneToFour",
    "FtkModuleHssiRewiringFresh.LogicCellInputsAboveSixAreSix",
    "FtkModuleHssiRewiringFresh.LogicCellInputsBelowTwoAreNamedAndSixAreUsed",
    "FtkModuleHssiStagesFresh.AutodisableRequiresATransceiverAtom",
    "FtkModuleHssiSnmmFresh.WithThePadSettingTheChannelIsThePadsNumberModuloTheCount",
    "FtkModuleHssiSnmmFresh.TwoFixUpsWriteDumpsOneToFour",
    "FtkModuleHssiTxPllSplitFresh.OffsetZeroTakesEachFirstChannelAndTheDumpsStartAtOne",
    "FtkModuleHssiDrTxPllSplitFresh.OffsetZeroEightInputCellsAndTheDumpsStartAtOne",
    "FtkModuleHssiDrTxPllSplitFresh.ALimitOfOneIsNamedAndTheDefaultSplitsTheGroup",
    "FtkModuleHssiDrTxPllSplitFresh.TheDesignStageSplitsWithTheSettingOnAndCollectsTheCopies",
    "FtkModuleHssiStagesFresh.LcPllsOnEvenRowsWarnOncePerProcess",
    "FtkModuleHssiStagesFresh.PldClockSettingTurnsTheSourceChecksOffForTheProcess",
    "FtkModuleIo.DebugLinesOfTheConstruction",
    "FtkModuleIo.TextsTheHostKnewKeepTheirSymbols",
    "FtkModuleIo.VccpdRules",
    "FtkModuleIo.VoltageAndStandardTextsMustBePlainSymbols",
    "FtkModuleIoDelayChains.ChainsOfOneKindInSeries",
    "FtkModuleIoDelayChains.HighLowAndIndexByFanOut",
    "FtkModuleIoDelayChains.InputPathStep",
    "FtkModuleIoDelayChains.KindOfAnAtomFromItsController",
    "FtkModuleIoDelayChains.OutputPathStep",
    "FtkModuleIoDelayChains.UncontrolledChainAndMissingModule",
    "FtkModuleIoDesign.SkippedValidationPassesAtOnce",
    "FtkModuleIoDesign.TwoDifferentConfigurationAtomsAreAnInternalError",
    "FtkModuleIoDevice.RebuildAndDumpOnce",
    "FtkModuleIoPaths.BehindAFullRateDdioOutputTheRegisterIsDroppedAndTheTwoXRegisterKept",
    "FtkModuleIoPlacerCalls.OnlyPlainSingleEndedIosStayFree",
    "FtkModuleIoRefclkReview.OncePerProcessAndNotWhileARefclkIoIsUnplaced",
    "FtkModuleIoRefclkReview.WithoutAClockBufferNothingIsPostedButTheDieSettingStillFails",
    "FtkModuleIoRefclkSymbols.AModelWithoutTheClockModuleLetsALaterClockModuleConstruct",
    "FtkModuleLocations.RelaxedMergingKeepsJoinedClustersShareable",
    "FtkModuleLvds.TopSideOfAnOddHeight",
    "FtkModuleLvds.TopSideOfAnotherHeight",
    "FtkModuleLvdsEsRows.RowsAllowedAndMeasured",
    "FtkModuleLvdsDrClockTreeFresh.HopLimitOfZeroStops",
    "FtkModuleLvdsDrDumps.NetlistDumpsOfAWholeFitAreNumberedPerStage",
    "FtkModuleLvdsDrDumps.NetlistSwitchTurnedOnAfterTheStagesRanDumpsNothing",
    "FtkModuleLvdsDrFresh.DumpSwitchReadOnce",
    "FtkModuleLvdsDrPlacerCallsFresh.EdgeClassesOfThePllBands",
    "FtkModuleLvdsDrPlacerCallsFresh.MirtelSortLeavesMirtelListsAlone",
    "FtkModuleLvdsDrPlacerCallsFresh.MirtelSortShufflesEachPositionGroupOnDralen",
    "FtkModuleLvdsMtSortSiteFresh.AHalfGroupIsClassedAtItsPll",
    // Atom type names carry the family of the process's first listing.
    "FtkModuleLvdsDrLeafCells.FifosOfOtherModesGetNoCell",
    "FtkModuleMerge.NameOrderSwitchedOffPrefersTheFirstCell",
    "FtkModuleMerge.PreferenceDebugLines",
    "FtkModuleMerge.UnmergeableAtomsFailThePlacementWithTheMergeError",
    "FtkModuleMintAddCmd.NoManagerWithoutFlexiblePlacement",
    "FtkModuleMintAddCmdDevice.WithoutFlexiblePlacementNoGroupsAndEverySelectTakesTheMuxPath",
    "FtkModuleMintChecks.DqsPadChecksKeyAloneSwitchesTheOptionalChecksOn",
    "FtkModuleMintChecks.IoConfigChecksKeyAloneSwitchesTheCheckOn",
    "FtkModuleMintCpsFixup.TheSkipSettingIsReadOnce",
    "FtkModuleMintCreationValues.EmbeddedInterfacesFitOnTheValuesAtomsAreCreatedWith",
    "FtkModuleMintCtrlPaths.ABlockPathWithHardenedLogicCannotServeTheCoreToo",
    "FtkModuleMintCtrlPaths.AMultiRankWriteSelectGetsItsPath",
    "FtkModuleMintCtrlPaths.AnIoOutsideEveryGroupIsAUserError",
    "FtkModuleMintCtrlPaths.NoMultiRankWritePathOnDralen",
    "FtkModuleMintCtrlPaths.TheTwoTimesRegisterIsSetEveryTime",
    "FtkModuleMintCtrlPaths.WhatDrivesTheTerminationControlBecomesOnePathCell",
    "FtkModuleMintDllCells.TheSkipSettingLeavesTheDllWithoutItsPllLink",
    "FtkModuleMintDlls.SkippedConnectionsLeaveAnUnreachedDllWithItsLines",
    "FtkModuleMintHmcphy.CleanUpAndANewDeviceRebuildTheSameModel",
    "FtkModuleMintInterfaceFit.TorvikCornerBankIsSlowForThePhyClockAndThePinCheck",
    "FtkModuleMintInterfaceFit.TorvikX9InterfaceOverBothHalvesOfItsGroupIsPlaced",
    "FtkModuleMintIoClkdivChaining.TheSkipSettingLeavesTheDividers",
    "FtkModuleMintLegality.CapacitySummaryOncePerProcess",
    "FtkModuleMintLegality.ValidationWithX4GroupsEnabledForEveryDevice",
    "FtkModuleMintPhyclk.AlwaysBuiltIsRequiredWithoutBufferAtoms",
    "FtkModuleMintPhyclk.DeviceStageOnTheDefaultPartLeavesAnUndrivenBankWithoutHalfRateNodes",
    "FtkModuleMintPhyclk.DeviceStageOnTheMemoryInterfacePart",
    "FtkModuleMintPhyclk.MuxesByRegionAndDrivenQuadrantsThenConflictsEndSlow",
    "FtkModuleMintPhyclk.NetlistWithBufferAtomIsRequired",
    "FtkModuleMintPhyclk.NetlistWithoutBufferAtomIsNotRequiredAndTheAnswerIsKept",
    "FtkModuleMintPhyclk.RegionsByStrictComparisons",
    "FtkModuleMintPhyclk.SlowCornerBankMakesTheSecondLevelSlow",
    "FtkModuleMintPhyclk.TreeSwitchOffNeverRequiredEvenWhenAlwaysBuilt",
    "FtkModuleMintPhyclk.UnconnectedBufferOfAW8PartKeepsOnlyItsRegion",
    "FtkModuleMintPhyclk.WholeFitAlwaysBuiltRunsTheDeviceStageOnTheDefaultPart",
    "FtkModuleMintPostPlacementChecks.AllChecksCanBeSkipped",
    "FtkModuleMintPostPlacementChecks.TheEarlySiliconCheckCanBeSkipped",
    "FtkModuleMintRequirement.WithoutAutodisableTheModuleIsRequiredUnscanned",
    "FtkModuleOct.PromotionWithTheSwitchBuildsNoTerminationCells",
    "FtkModuleYic.APortSymbolOfAnotherPortTypeIsAnInternalError",
    "FtkModuleYic.InputsOfMonitoredAtomCellsCarryBoundaryPortSignals",
    "FtkMsgsRegistration.SymbolTablesStartAsTheNullSymbol",
    "FtkPeripheryPlacementOps.DieAfterFpp",
    "FtkPeripheryPlacementOps.EarlyReturnsHandTheUtilityBack",
    "FtkPeripheryPlacementOps.ExitAfterFppFailsAfterAllStages",
    "FtkPeripheryPlacementOps.FailedStagesCleanUp",
    "FtkPeripheryPlacementOps.InternalErrorOnFailedOperation",
    "FtkPeripheryPlacementOps.PromotionPropagationAndPlacementWriteTheNetlist",
    "FtkPeripheryPlacementOps.SecondPlacementRunsOnce",
    "FtkPeripheryPlacementOps.WholeCompilePlacesThePeriphery",
    "FtkPortRotation.OutputRoutesThatContradictTheGraphAreInternalErrors",
    "FtkPortRotation.RotatorSymbolsAreCreatedOnceAndReuseExistingOnes",
    "FtkPortRotationApply.InputRotationErrorDescribesTheCell",
    "FtkPortRotationApply.InputRotationMovesTheConnectionAndTheGroundTie",
    "FtkPortRotationApply.PrePlacedCellClosesItsRotationNode",
    "FtkPortRotationApply.SwappedOutputPortsMoveBothCells",
    "FtkPostCheck.RunsTheChecksAtOnceInTheDefaultOrder",
    "FtkPostOperations.FailedStepsAreLoggedOrRaised",
    "FtkPpDumps.AlwaysRebuildingWritesANumberedDeviceWithEverySet",
    "FtkPpDumps.NeverDumpingTheDeviceWinsOverRebuilding",
    "FtkPrefit.CheckIoModeSkipsLogicWorkAndEndsWithThePostFitIoCheck",
    "FtkPrefit.DebugStopAfterPrefitFailsAfterTheLogicCellCounts",
    "FtkRegisterPacking.CheckIoModeSeenAtTheFirstCallPacksNothing",
    "FtkRegisterPacking.MigrationPackingReproducesThePackingsAndDumpsThePlacement",
    "FtkRegisterPacking.PackingSwitchedOffPacksNothing",
    "FtkUtilsPortSize.LoadTimeSizesAndTheMissingPortError",
    "FtkModuleHssiPcieHip.LcPllIndexOutsideTheThreePllsNamesItsSetting",
    "FtkModuleHssiErrorcallsFresh.UnexpectedLinkCodesAreInternalErrorsWithoutTheOverride",
    "FtkModuleHssiErrorcallsFresh.UnexpectedLinkCodesGiveNothingWithTheOverride",
    "FtkModuleHssiDrErrorcallsFresh.UnexpectedLinkCodesAreInternalErrorsWithoutTheOverride",
    "FtkModuleHssiDrErrorcallsFresh.UnexpectedLinkCodesGiveNothingWithTheOverride",
    "Hacks/FtkIoBankUtilSplitEdges.TopAndBottomPads/Off",
    "Hacks/FtkIoBankUtilSplitEdges.TopAndBottomPads/On",
    "SkipPowerDown/FtkPrefitPowerDownStep.PowersDownUnlessSkipped/0",
    "Steps/FtkPrefitFailingStep.SkipsLaterWorkAndRunsTheAlwaysSteps/2",
    "FtkHssiReconfigCellListsFresh.RefclkSwitchOffKeepsItsListEmpty",
    "FtkHssiReconfigCellListsFresh.CgbSwitchOffKeepsItsListEmpty",
    "FtkHssiReconfigIdsFresh.RecordIdsCountFromZeroAcrossCompiles",
    "FtkHssiReconfigLogFresh.EntriesOncePerProcess",
    "FtkHssiReconfigLogFresh.AFirstCompileWithoutDatabaseStillCounts",
    "FtkHssiReconfigLogFresh.AnInternalErrorInTheEntriesLeavesNoLog",
    "FtkHssiReconfigMemFileFresh.CopiesNumberedPerControllerVisited",
    "FtkHssiReconfigMapperFresh.CgbMappingOffLeavesTheCgbWords",
    "FtkFitReconfigFresh.ACompileRewritesTheMapSlicesAndReportsTheController",
};

// Gtest calls this listener at the start of each test, before the test's fixture is built, so
// allocations made while setting a test up count towards that test and not the one before it. It
// keeps no state of its own, and main appends it after the early return for the fresh-test
// listing, so a listing-only run never installs it.
class FTK_TEST_RESET_LISTENER : public ::testing::EmptyTestEventListener {
    // The test information is not read: the reset is the same for every test, whether it is a
    // plain, parameterised or typed test.
    void OnTestStart(const ::testing::TestInfo&) override {
        // Only the default segment's totals go back to zero. Allocations counted in any other
        // segment keep adding up from one test to the next in the same process.
        MEM_MANAGER::get_default_segment().reset_totals();
        // The trace is emptied here rather than at the end of each test. A failing test's trace
        // stays readable until the next test starts.
        fitcc_trace_clear();
    }
};

// Builds one gtest filter string from the fresh-process table: patterns in table order, separated
// by colons. The same string serves as the listing printed for the scripts and as the negative
// half of the default filter, so both always name exactly the same tests.
std::string ftk_test_fresh_patterns() {
    // Starts empty, so that the first pattern can be told apart from the rest by the empty check
    // below.
    std::string patterns;
    // Only patterns after the first get a leading colon, so the string neither starts nor ends
    // with one. For example, the table entries "FtkModuleMerge.PreferenceDebugLines" and
    // "FtkModuleMerge.NameOrderSwitchedOffPrefersTheFirstCell" become
    // "FtkModuleMerge.PreferenceDebugLines:FtkModuleMerge.NameOrderSwitchedOffPrefersTheFirstCell".
    for (const char* pattern : s_fresh_process_tests) patterns += (patterns.empty() ? "" : ":") + std::string(pattern);
    // Returned by value and rebuilt on each call. Main calls it at most once per run.
    return patterns;
}

}  // namespace

// Tests name their scratch files after what they test, so two runs side by side (two
// checkouts, or CI beside a developer) would share them; each process gets its own
// temporary folder, which the driver runs it starts inherit.
class FTK_TEST_PRIVATE_TMPDIR {
public:
    // Makes the folder and points both variables at it before gtest starts, so every test, and
    // every process a test starts, sees the private folder.
    FTK_TEST_PRIVATE_TMPDIR() {
        // The error-code overloads keep a missing or unusable temporary directory from throwing
        // before main has begun.
        std::error_code ignored;
        // If no temporary directory can be found, the error overload returns an empty path. The
        // pattern is then the bare relative name "ftk-test-XXXXXX", and the folder is made under
        // the current working directory.
        std::string pattern = (std::filesystem::temp_directory_path(ignored) / "ftk-test-XXXXXX").string();
        // mkdtemp rewrites the six X's in place in the string's own buffer, which is writable
        // through data(). If it fails, the constructor returns with m_folder empty: the
        // environment is left as inherited, and the destructor deletes nothing.
        if (mkdtemp(pattern.data()) == nullptr) return;
        // m_folder is set only after the folder exists. This is what tells the destructor there is
        // something to remove.
        m_folder = pattern;
        // The final argument of 1 overwrites any TMPDIR the process inherited, so a folder set by
        // an outer run or a developer's shell is not shared.
        setenv("TMPDIR", m_folder.c_str(), 1);
        // TEST_TMPDIR gets the same folder, so code that reads either variable writes to one
        // place.
        setenv("TEST_TMPDIR", m_folder.c_str(), 1);
    }
    // Runs when main returns, on every return path, including the listing's early exit and the
    // failed release of shared devices. By then RUN_ALL_TESTS has finished, so no test still
    // writes to the folder.
    ~FTK_TEST_PRIVATE_TMPDIR() {
        // The error overload keeps a destructor from throwing if files in the folder cannot be
        // deleted. Whatever cannot be removed is left in place.
        std::error_code ignored;
        // remove_all deletes the folder together with everything the tests left in it.
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    // With a copy, two objects would remove the same folder, and the second would find it already
    // gone.
    FTK_TEST_PRIVATE_TMPDIR(const FTK_TEST_PRIVATE_TMPDIR&) = delete;
    FTK_TEST_PRIVATE_TMPDIR& operator=(const FTK_TEST_PRIVATE_TMPDIR&) = delete;

private:
    // Empty when mkdtemp failed; otherwise the absolute or relative path the constructor made and
    // exported.
    std::string m_folder;
};

// The order of steps matters. The folder comes first, then gtest parses and strips its own flags.
// The listing check comes before the listener is appended and before the default filter is
// changed.
int main(int argc, char** argv) {
    // Declared first, so it is destroyed last, after the shared devices are released.
    const FTK_TEST_PRIVATE_TMPDIR tmpdir;
    ::testing::InitGoogleTest(&argc, argv);
    // Only the variable's presence is checked, so any value, even an empty one, selects the
    // listing. Because this runs after InitGoogleTest, gtest flags on the command line are
    // accepted but have no effect here.
    if (std::getenv("FTK_TEST_LIST_FRESH") != nullptr) {
        // The whole listing is one line of colon-separated patterns, the form a gtest filter
        // takes, so a script can pass it back to the binary as a filter.
        std::printf("%s\n", ftk_test_fresh_patterns().c_str());
        // Returning zero without running any test keeps the listing apart from a test result.
        return 0;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new FTK_TEST_RESET_LISTENER);
    // A listing names every test, so that ctest still runs each of them in its own process.
    if (GTEST_FLAG_GET(filter) == "*" && !GTEST_FLAG_GET(list_tests))
        GTEST_FLAG_SET(filter, "*-" + ftk_test_fresh_patterns());
    // With no filter given, the default "*" has become "*-" followed by the fresh patterns, so a
    // whole run skips those tests. Any explicit filter, for example
    // --gtest_filter=FtkModuleLvds.*, is kept as it is, and the fresh tests it matches run in this
    // process.
    const int status = RUN_ALL_TESTS();
    // Runs only after every test, so devices shared between tests outlive all their users. A
    // failed release makes the binary exit with 1 even when every test passed.
    if (!ftk_test_release_shared_devices()) return 1;
    // Otherwise the result is gtest's own: zero when every test that ran passed.
    return status;
}
