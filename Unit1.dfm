object Form1: TForm1
  Left = 255
  Top = 175
  Width = 1031
  Height = 541
  Caption = 'рисовалка карт лабиринта'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Chart1: TChart
    Left = 0
    Top = 0
    Width = 641
    Height = 505
    BackWall.Brush.Color = clWhite
    BackWall.Brush.Style = bsClear
    Legend.Visible = False
    Title.Text.Strings = (
      'TChart')
    Title.Visible = False
    View3D = False
    Chart3DPercent = 1
    TabOrder = 0
    object Series1: TPointSeries
      Marks.Visible = False
      SeriesColor = clRed
      Pointer.Dark3D = False
      Pointer.Draw3D = False
      Pointer.HorizSize = 20
      Pointer.InflateMargins = False
      Pointer.Style = psRectangle
      Pointer.VertSize = 20
      Pointer.Visible = True
      XValues.DateTime = False
      XValues.Name = 'X'
      XValues.Multiplier = 1
      XValues.Order = loAscending
      YValues.DateTime = False
      YValues.Name = 'Y'
      YValues.Multiplier = 1
      YValues.Order = loNone
    end
    object Series2: TArrowSeries
      Marks.Frame.Visible = False
      Marks.Transparent = True
      Marks.Visible = False
      SeriesColor = clGreen
      Pointer.HorizSize = 10
      Pointer.InflateMargins = False
      Pointer.Pen.Width = 4
      Pointer.Style = psRectangle
      Pointer.VertSize = 10
      Pointer.Visible = True
      XValues.DateTime = True
      XValues.Name = 'X'
      XValues.Multiplier = 1
      XValues.Order = loAscending
      YValues.DateTime = False
      YValues.Name = 'Y'
      YValues.Multiplier = 1
      YValues.Order = loNone
      EndXValues.DateTime = True
      EndXValues.Name = 'EndX'
      EndXValues.Multiplier = 1
      EndXValues.Order = loNone
      EndYValues.DateTime = False
      EndYValues.Name = 'EndY'
      EndYValues.Multiplier = 1
      EndYValues.Order = loNone
    end
    object Series3: TLineSeries
      Marks.Visible = False
      SeriesColor = clWhite
      LinePen.Visible = False
      Pointer.InflateMargins = True
      Pointer.Style = psRectangle
      Pointer.Visible = False
      XValues.DateTime = False
      XValues.Name = 'X'
      XValues.Multiplier = 1
      XValues.Order = loAscending
      YValues.DateTime = False
      YValues.Name = 'Y'
      YValues.Multiplier = 1
      YValues.Order = loNone
    end
    object Series4: TLineSeries
      Marks.Visible = False
      SeriesColor = clWhite
      ShowInLegend = False
      LinePen.Visible = False
      Pointer.InflateMargins = True
      Pointer.Style = psRectangle
      Pointer.Visible = False
      XValues.DateTime = False
      XValues.Name = 'X'
      XValues.Multiplier = 1
      XValues.Order = loAscending
      YValues.DateTime = False
      YValues.Name = 'Y'
      YValues.Multiplier = 1
      YValues.Order = loNone
    end
  end
  object Button2: TButton
    Left = 768
    Top = 448
    Width = 75
    Height = 25
    Caption = 'выход'
    TabOrder = 1
    OnClick = Button2Click
  end
  object CheckBox1: TCheckBox
    Left = 656
    Top = 16
    Width = 113
    Height = 17
    Caption = 'северо-западный'
    TabOrder = 2
  end
  object CheckBox2: TCheckBox
    Left = 800
    Top = 16
    Width = 73
    Height = 17
    Caption = 'северный'
    TabOrder = 3
  end
  object CheckBox3: TCheckBox
    Left = 904
    Top = 16
    Width = 113
    Height = 17
    Caption = 'северо-восточный'
    TabOrder = 4
  end
  object CheckBox4: TCheckBox
    Left = 656
    Top = 104
    Width = 73
    Height = 17
    Caption = 'западный'
    TabOrder = 5
  end
  object CheckBox5: TCheckBox
    Left = 904
    Top = 104
    Width = 97
    Height = 17
    Caption = 'восточный'
    TabOrder = 6
  end
  object CheckBox6: TCheckBox
    Left = 656
    Top = 193
    Width = 97
    Height = 16
    Caption = 'юго-западный'
    TabOrder = 7
  end
  object CheckBox7: TCheckBox
    Left = 800
    Top = 192
    Width = 57
    Height = 17
    Caption = 'южный'
    TabOrder = 8
  end
  object CheckBox8: TCheckBox
    Left = 904
    Top = 192
    Width = 97
    Height = 17
    Caption = 'юго-восточный'
    TabOrder = 9
  end
  object RadioButton1: TRadioButton
    Left = 656
    Top = 32
    Width = 65
    Height = 17
    Caption = 'тунель'
    TabOrder = 10
  end
  object RadioButton2: TRadioButton
    Left = 800
    Top = 32
    Width = 73
    Height = 17
    Caption = 'тунель'
    TabOrder = 11
  end
  object RadioButton3: TRadioButton
    Left = 904
    Top = 32
    Width = 105
    Height = 17
    Caption = 'тунель'
    TabOrder = 12
  end
  object RadioButton4: TRadioButton
    Left = 656
    Top = 120
    Width = 73
    Height = 17
    Caption = 'тунель'
    TabOrder = 13
  end
  object RadioButton5: TRadioButton
    Left = 904
    Top = 120
    Width = 105
    Height = 17
    Caption = 'тунель'
    TabOrder = 14
  end
  object RadioButton6: TRadioButton
    Left = 656
    Top = 208
    Width = 89
    Height = 17
    Caption = 'тунель'
    TabOrder = 15
  end
  object RadioButton7: TRadioButton
    Left = 800
    Top = 208
    Width = 57
    Height = 17
    Caption = 'тунель'
    TabOrder = 16
  end
  object RadioButton8: TRadioButton
    Left = 904
    Top = 208
    Width = 113
    Height = 17
    Caption = 'тунель'
    TabOrder = 17
  end
  object Button3: TButton
    Left = 736
    Top = 56
    Width = 161
    Height = 129
    Caption = 'перейти'
    ParentShowHint = False
    ShowHint = False
    TabOrder = 18
    OnClick = Button3Click
  end
  object Panel1: TPanel
    Left = 744
    Top = 272
    Width = 161
    Height = 113
    TabOrder = 19
    object CheckBox9: TCheckBox
      Left = 8
      Top = 16
      Width = 81
      Height = 41
      Caption = 'фонтан'
      TabOrder = 0
    end
    object CheckBox10: TCheckBox
      Left = 8
      Top = 56
      Width = 145
      Height = 41
      Caption = 'выход на поверхность'
      TabOrder = 1
    end
  end
  object Button1: TButton
    Left = 744
    Top = 408
    Width = 129
    Height = 25
    Caption = 'сохранить карту'
    TabOrder = 20
    OnClick = Button1Click
  end
end
