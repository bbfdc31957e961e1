-- What is new in this version of the hub, for the home screen's banner.
return {
  headline = "Blocks arrived: stack them as high as you can!",
}
